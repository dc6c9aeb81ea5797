/*
 * Composes the messages of the ADB failures; the timeout error also keeps the arguments and the
 * limit for whoever catches it.
 */
#include "adb/adb_errors.h"

using namespace Qt::StringLiterals;

namespace {

QString timeoutText(const QStringList& args, std::chrono::milliseconds timeout) {
    // The cast cuts off fractions: 1500 ms reads as "1s".
    const auto wholeSeconds = std::chrono::duration_cast<std::chrono::seconds>(timeout).count();
    return u"ADB command timed out after "_s + QString::number(wholeSeconds) + u"s: "_s +
           args.join(u' ');
}

}  // namespace

AdbNotFoundException::AdbNotFoundException()
    : AppError(QStringLiteral("ADB not found. Install Android SDK platform-tools or use the "
                              "download button to get ADB automatically.")) {}

// The base is initialised first, so the message is built from `args` before they are moved into
// the member.
AdbTimeoutException::AdbTimeoutException(QStringList args, std::chrono::milliseconds timeout)
    : AppError(timeoutText(args, timeout)), m_args(std::move(args)), m_timeout(timeout) {}

AdbUnavailableException::AdbUnavailableException(QString message) : AppError(std::move(message)) {}
