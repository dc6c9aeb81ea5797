#pragma once

#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

// A child process set up the way every run of the tool needs it: started directly (no shell),
// standard input closed, on Windows without a console window, elsewhere in a process group of
// its own.
std::unique_ptr<QProcess> makeChildProcess(const QString& program, const QStringList& args);

// Ends every child made by makeChildProcess that still runs, with what it started (its process
// group), for a program that is about to end: nothing it started may finish a command after it.
// Completes once they have ended (within a few seconds) and what awaited them has gone on.
QCoro::Task<> endChildProcesses();

// Gives up on a child without stopping it: the process object lives on until the child ends
// and is then deleted, so the child is reaped and nothing waits for it.
void abandonChildProcess(std::unique_ptr<QProcess> process);

// Waits until the child has ended or failed to start, or the deadline has passed; true when it
// is no longer running. The child's exit is what counts, not the end of its pipes: a child may
// leave a process behind that inherited them.
QCoro::Task<bool> waitUntilNotRunning(QProcess* process, QDeadlineTimer deadline);
