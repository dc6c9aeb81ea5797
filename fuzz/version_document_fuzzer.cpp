// Feeds arbitrary answers of the update endpoint to the version document parser. Input: the
// Content-Type up to the first NUL byte, then the body. A document it accepts must read back the
// same when written out again as UTF-8 JSON, and is never marked as an available update.
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdint>
#include <cstdlib>

#include "update/version_document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = input.indexOf('\0');
    const QByteArrayView contentType = split < 0 ? QByteArrayView() : input.first(split);
    const QByteArrayView body = split < 0 ? input : input.sliced(split + 1);

    const std::optional<UpdateInfo> parsed = parseVersionDocument(body, contentType);
    if (!parsed) return 0;
    if (parsed->updateAvailable) std::abort();
    const QJsonObject rewritten{{QStringLiteral("version"), parsed->version},
                                {QStringLiteral("download_url"), parsed->downloadUrl},
                                {QStringLiteral("release_notes"), parsed->releaseNotes}};
    const QByteArray again = QJsonDocument(rewritten).toJson(QJsonDocument::Compact);
    if (parseVersionDocument(again, "application/json") != parsed) std::abort();
    return 0;
}
