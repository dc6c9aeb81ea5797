#include "provisioning/device_claim.h"

#include <QCryptographicHash>
#include <QDir>

#include "core/app_error.h"
#include "core/diagnostic_log.h"
#include "core/platform.h"

namespace {

// A serial may hold characters a file name cannot (the ':' of a network device on Windows).
QString lockPathOf(Platform& platform, const QString& serial) {
    // The support folder is the platform's to make; only its lock folder is made here.
    const QDir support(platform.supportFolder());
    const QString folder = support.filePath(QStringLiteral("locks"));
    if (!support.exists() || !support.mkpath(QStringLiteral("locks"))) {
        throw AppError(QStringLiteral("Unable to create ") + folder);
    }
    const QByteArray name =
        QCryptographicHash::hash(serial.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return folder + QStringLiteral("/device-") + QString::fromLatin1(name) +
           QStringLiteral(".lock");
}

}  // namespace

std::pair<DeviceClaim::Outcome, std::unique_ptr<DeviceClaim>> DeviceClaim::claim(
    Platform& platform, const QString& serial) {
    try {
        std::unique_ptr<ProcessLock> lock = ProcessLock::tryAcquire(lockPathOf(platform, serial));
        if (!lock) return {Outcome::heldElsewhere, nullptr};
        return {Outcome::claimed, std::unique_ptr<DeviceClaim>(new DeviceClaim(std::move(lock)))};
    } catch (const AppError& error) {
        DiagnosticLog::write(
            QStringLiteral("DeviceClaim: %1 runs unclaimed: %2").arg(serial, error.text()));
        return {Outcome::unavailable, nullptr};
    }
}
