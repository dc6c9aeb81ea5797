#include "core/child_process.h"

#include <QSet>
#include <QTimer>

#include "core/condition_wait.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

namespace {

// Every child made here that has not ended: a process object lives at least as long as its child
// runs (abandoned ones are kept until they end).
QSet<QProcess*>& runningChildren() {
    static QSet<QProcess*> children;
    return children;
}

void track(QProcess* process) {
    QObject::connect(process, &QProcess::started, [process] { runningChildren().insert(process); });
    QObject::connect(process, &QProcess::stateChanged, [process](QProcess::ProcessState state) {
        if (state == QProcess::NotRunning) runningChildren().remove(process);
    });
    QObject::connect(process, &QObject::destroyed,
                     [process] { runningChildren().remove(process); });
}

void endWithItsGroup(QProcess* process) {
#ifdef Q_OS_WIN
    process->kill();
#else
    // The child leads a group of its own: what it started goes with it.
    if (process->processId() > 0) ::kill(-pid_t(process->processId()), SIGKILL);
#endif
}

}  // namespace

QCoro::Task<> endChildProcesses() {
    using namespace std::chrono_literals;
    for (QProcess* process : runningChildren().values()) endWithItsGroup(process);
    // Polled, not awaited per child: whoever awaited a child may delete its process object as
    // soon as it ends. Every check comes from the event loop, so one tick after none runs, the
    // runs that awaited them have gone on to their end (and removed their temporary folders).
    QTimer tick;
    tick.start(10ms);
    int quietChecks = 0;
    co_await waitForCondition(
        &tick, &QTimer::timeout,
        [&] {
            quietChecks = runningChildren().isEmpty() ? quietChecks + 1 : 0;
            return quietChecks >= 2;
        },
        QDeadlineTimer(5s));
}

std::unique_ptr<QProcess> makeChildProcess(const QString& program, const QStringList& args) {
    auto process = std::make_unique<QProcess>();
    track(process.get());
    process->setProgram(program);
    process->setArguments(args);
    process->setStandardInputFile(QProcess::nullDevice());
#ifdef Q_OS_WIN
    process->setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments* arguments) { arguments->flags |= CREATE_NO_WINDOW; });
#else
    // A group of its own: the Ctrl-C a terminal sends to the tool's group is the tool's to
    // handle, and must not end an install or a device-owner command half-way.
    process->setChildProcessModifier([] { ::setpgid(0, 0); });
#endif
    return process;
}

void abandonChildProcess(std::unique_ptr<QProcess> process) {
    QProcess* orphan = process.release();
    if (orphan->state() == QProcess::NotRunning) {
        orphan->deleteLater();
        return;
    }
    // Its output is of no interest any more; keep the pipes from filling up.
    orphan->setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(orphan, &QProcess::readyRead, orphan, [orphan] { orphan->readAll(); });
    QObject::connect(orphan, &QProcess::finished, orphan, &QObject::deleteLater);
    QObject::connect(orphan, &QProcess::errorOccurred, orphan, [orphan](QProcess::ProcessError e) {
        if (e == QProcess::Crashed || e == QProcess::FailedToStart) orphan->deleteLater();
    });
}

QCoro::Task<bool> waitUntilNotRunning(QProcess* process, QDeadlineTimer deadline) {
    return waitForCondition(
        process, &QProcess::stateChanged,
        [process] { return process->state() == QProcess::NotRunning; }, deadline);
}
