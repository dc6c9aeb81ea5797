/*
 * Runs the given program once per request and turns its exit state and standard output into a
 * document or nothing. The returned function keeps just the program's path, so requests share no
 * process.
 */
#include "update/helper_fetch.h"

#include <QDeadlineTimer>

#include "core/child_process.h"

namespace {

QCoro::Task<std::optional<FetchedDocument>> fetch(QString program, QUrl location,
                                                  std::chrono::milliseconds limit) {
    const QDeadlineTimer deadline(limit, Qt::PreciseTimer);
    auto process = makeChildProcess(program, {location.toString(QUrl::FullyEncoded)});
    // Whatever the helper's network stack says stays unsaid, as for a fetch in this process.
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(QIODevice::ReadOnly);
    // After a missed deadline, the zero-length wait still picks up an exit not processed yet.
    if (!co_await waitUntilNotRunning(process.get(), deadline) && !process->waitForFinished(0)) {
        process->kill();
        // Destroying a QProcess that is still running blocks, so ownership is handed on instead.
        abandonChildProcess(std::move(process));
        co_return std::nullopt;
    }
    // A child that never started still reports a normal exit with code 0, hence the separate test.
    if (process->error() == QProcess::FailedToStart ||
        process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0) {
        co_return std::nullopt;
    }
    const QByteArray output = process->readAllStandardOutput();
    // Only the first line feed separates: "text/plain\na\nb" gives type "text/plain" and body
    // "a\nb".
    const qsizetype headerEnd = output.indexOf('\n');
    if (headerEnd < 0) co_return std::nullopt;
    co_return FetchedDocument{output.mid(headerEnd + 1), output.left(headerEnd)};
}

}  // namespace

DocumentFetch helperFetch(QString program) {
    return [program = std::move(program)](QUrl location, std::chrono::milliseconds limit) {
        return fetch(program, std::move(location), limit);
    };
}
