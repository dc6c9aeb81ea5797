// Feeds arbitrary "dpm list-owners" answers to the owner decision. Input: one byte of exit code,
// then standard output and standard error separated by the first NUL byte. A device that may be
// provisioned carries no error; one that may not always says why.
#include <QStringDecoder>
#include <cstdint>
#include <cstdlib>

#include "provisioning/owner_listing.h"

namespace {

bool startsWithAny(const QString& text, std::initializer_list<QLatin1String> prefixes) {
    for (const QLatin1String prefix : prefixes) {
        if (text.startsWith(prefix)) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const QByteArrayView rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const qsizetype split = rest.indexOf('\0');
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    ShellResult listing;
    listing.exitCode = int(int8_t(data[0]));
    listing.stdOut = decoder.decode(split < 0 ? rest : rest.first(split));
    listing.stdErr = split < 0 ? QString() : decoder.decode(rest.sliced(split + 1));
    if (decoder.hasError()) return 0;

    const MdmCheckResult result = evaluateOwnerListing(listing);
    if (result.canProvision == result.error.has_value()) std::abort();
    if (result.error &&
        !startsWithAny(*result.error, {QLatin1String("Unable to verify MDM state: "),
                                       QLatin1String("Device already managed by another MDM")})) {
        std::abort();
    }
    if (result.ownerComponent && result.ownerComponent->isEmpty()) std::abort();
    return 0;
}
