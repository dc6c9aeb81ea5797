/*
 * Runs one ADB process per call and returns its exit code with both output streams as text. The
 * outcome is checked in a fixed order: the deadline, then a failed start or a crash, then the
 * encoding of the output. runOnDevice goes through the same path.
 */
#include "adb/adb_runner.h"

#include <QDeadlineTimer>
#include <QStringDecoder>

#include "adb/adb_errors.h"
#include "core/app_error.h"
#include "core/child_process.h"
#include "core/diagnostic_log.h"

using namespace Qt::StringLiterals;

namespace {

QString decodeStrictUtf8(const QByteArray& bytes, const QString& streamName) {
    // Stateless makes a sequence cut off at the end of the bytes an error instead of holding it
    // back for a next chunk.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        throw AppError(u"ADB "_s + streamName + u" is not valid UTF-8"_s);
    }
    return text;
}

}  // namespace

AdbRunner::AdbRunner(QString adbPath) : m_adbPath(std::move(adbPath)) {}

QCoro::Task<ProcessOutput> AdbRunner::run(QStringList args,
                                          std::optional<std::chrono::milliseconds> timeout) const {
    const auto limit = timeout.value_or(defaultTimeout);
    DiagnosticLog::write(u"ADB: "_s + m_adbPath + u' ' + args.join(u' '));

    // Set before the start, so launching the process counts against the limit too.
    const QDeadlineTimer deadline(limit, Qt::PreciseTimer);
    auto process = makeChildProcess(m_adbPath, args);
    process->start(QIODevice::ReadOnly);
    // At the deadline the child may have ended with the news of it not yet handled: one look
    // without waiting.
    if (!co_await waitUntilNotRunning(process.get(), deadline) && !process->waitForFinished(0)) {
        // Ownership leaves this function here, so `process` must not be used afterwards; the throw
        // sees to that.
        abandonChildProcess(std::move(process));
        throw AdbTimeoutException(std::move(args), limit);
    }
    // Checked before the exit code is read, which means nothing for a process that never started
    // or crashed.
    if (process->error() == QProcess::FailedToStart ||
        process->exitStatus() == QProcess::CrashExit) {
        throw AppError(process->errorString());
    }
    // Braces evaluate from left to right, so when both streams are malformed the error names
    // standard output.
    co_return ProcessOutput{process->exitCode(),
                            decodeStrictUtf8(process->readAllStandardOutput(), "standard output"),
                            decodeStrictUtf8(process->readAllStandardError(), "standard error")};
}

QCoro::Task<ProcessOutput> AdbRunner::runOnDevice(
    QString serial, QStringList args, std::optional<std::chrono::milliseconds> timeout) const {
    // adb takes -s only in front of the command: serial "X1" with "reboot" becomes "-s X1 reboot".
    const QStringList deviceArgs = QStringList{u"-s"_s, serial} + args;
    co_return co_await run(deviceArgs, timeout);
}
