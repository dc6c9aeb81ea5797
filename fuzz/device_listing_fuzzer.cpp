// Feeds arbitrary bytes, decoded the way the runner decodes ADB output, to the device listing
// parser: it must neither crash nor yield a device without a serial.
#include <QStringDecoder>
#include <cstdint>
#include <cstdlib>

#include "adb/device_listing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString listing =
        decoder.decode(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (decoder.hasError()) return 0;  // the runner rejects such output before parsing
    for (const Device& device : parseDeviceListing(listing)) {
        if (device.serial.isEmpty() || device.deviceId != device.serial) std::abort();
    }
    return 0;
}
