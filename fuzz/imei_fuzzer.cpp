// Feeds arbitrary text, decoded the way the runner decodes ADB output, to the IMEI reader of a
// parcel dump: whatever it gives must be exactly 15 ASCII digits.
#include <QStringDecoder>
#include <cstdint>
#include <cstdlib>

#include "provisioning/imei_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString dump =
        decoder.decode(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (decoder.hasError()) return 0;  // the runner rejects such output before parsing
    const std::optional<QString> imei = parseImei(dump);
    if (!imei) return 0;
    if (imei->size() != 15) std::abort();
    for (const QChar c : *imei) {
        if (c < u'0' || c > u'9') std::abort();
    }
    return 0;
}
