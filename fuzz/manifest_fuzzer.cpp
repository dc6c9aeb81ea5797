// Feeds arbitrary bytes to the binary manifest decoder as the content of AndroidManifest.xml.
// It may give nothing, a name, or the out-of-range error for a cut string pool header; any
// crash, sanitizer report or other error is a finding.
#include <cstdint>
#include <stdexcept>

#include "provisioning/manifest_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        parseManifestPackage(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const std::out_of_range&) {
    }
    return 0;
}
