/*
 * Finds an APK's package name by mapping the file, pulling the manifest out through the ZIP reader
 * it was given, and parsing that entry.
 */
#include "provisioning/apk_inspector.h"

#include <QFile>
#include <QFileInfo>
#include <memory>

#include "core/app_error.h"
#include "provisioning/manifest_parser.h"

namespace {

constexpr char manifestEntryName[] = "AndroidManifest.xml";

}  // namespace

ApkInspector::ApkInspector(ZipEntryReader readEntry) : m_readEntry(std::move(readEntry)) {}

QCoro::Task<std::optional<QString>> ApkInspector::readPackageName(QString path) const {
    if (!QFileInfo::exists(path)) co_return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw AppError(QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
    }
    // An empty file cannot be mapped; leaving here reports no package instead of a read error.
    if (file.size() == 0) co_return std::nullopt;
    // Mapped rather than read: only the central directory and the manifest entry are touched.
    const uchar* mapped = file.map(0, file.size());
    if (!mapped) throw AppError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));

    // The view borrows the mapping, which goes when `file` is destroyed, so the entry must be read
    // while `file` lives.
    const std::optional<QByteArray> manifest =
        m_readEntry(QByteArrayView(mapped, file.size()), manifestEntryName);
    if (!manifest || manifest->isEmpty()) co_return std::nullopt;
    co_return parseManifestPackage(*manifest);
}
