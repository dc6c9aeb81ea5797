/*
 * Claims a phone by taking a process lock whose file name is derived from the serial, and wraps
 * the held lock in a DeviceClaim. An AppError on the way is logged and becomes an outcome, so the
 * caller can go on without a claim.
 */
#include "provisioning/device_claim.h"

#include <QCryptographicHash>

#include "core/app_error.h"
#include "core/diagnostic_log.h"

namespace {

// A serial may hold characters a file name cannot (the ':' of a network device on Windows).
QString lockNameOf(const QString& serial) {
    // Every process must derive the same name from a serial, or two runs would hold different
    // locks for one phone. Half of the hash's 64 hex digits keeps the name short.
    const QByteArray hash =
        QCryptographicHash::hash(serial.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return QStringLiteral("device-") + QString::fromLatin1(hash) + QStringLiteral(".lock");
}

}  // namespace

std::pair<DeviceClaim::Outcome, std::unique_ptr<DeviceClaim>> DeviceClaim::claim(
    Platform& platform, const QString& serial) {
    try {
        std::unique_ptr<ProcessLock> lock =
            ProcessLock::tryAcquire(ProcessLock::pathFor(platform, lockNameOf(serial)));
        if (!lock) return {Outcome::heldElsewhere, nullptr};
        // Uses plain new because std::make_unique cannot reach the private constructor.
        return {Outcome::claimed, std::unique_ptr<DeviceClaim>(new DeviceClaim(std::move(lock)))};
    } catch (const AppError& error) {
        DiagnosticLog::write(
            QStringLiteral("DeviceClaim: %1 runs unclaimed: %2").arg(serial, error.text()));
        return {Outcome::unavailable, nullptr};
    }
}
