#pragma once

#include <QList>
#include <QStringList>
#include <QtGlobal>

// Ends processes a test started, by their ids, when it goes out of scope: a child that is meant
// to outlive a time limit must not outlive the test, however the test ends.
class ProcessGuard {
public:
    ProcessGuard() = default;
    ~ProcessGuard();
    ProcessGuard(const ProcessGuard&) = delete;
    ProcessGuard& operator=(const ProcessGuard&) = delete;

    // Any process of ours, such as a server a child left behind.
    void add(qint64 pid) { m_pids.append(pid); }
    // A process whose id a child writes to this file; read when the guard ends.
    void addPidFile(const QString& path) { m_pidFiles.append(path); }

private:
    QList<qint64> m_pids;
    QStringList m_pidFiles;
};

// Ends a process only while it is still a direct child of this test process (on Windows, also
// started after it), so that an id the system has given to someone else since is left alone.
// True when a signal was sent (on Windows: when it was terminated).
bool terminateOwnChild(qint64 pid);

// Whether a process with this id exists (on POSIX a zombie counts; on Windows it must still run).
bool processExists(qint64 pid);

// Whether a process with this id still runs: an ended one that waits to be reaped does not (its
// parent gone, that is up to whoever adopted it).
bool processRuns(qint64 pid);
