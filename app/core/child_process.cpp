#include "core/child_process.h"

#include "core/condition_wait.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <unistd.h>
#endif

std::unique_ptr<QProcess> makeChildProcess(const QString& program, const QStringList& args) {
    auto process = std::make_unique<QProcess>();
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
