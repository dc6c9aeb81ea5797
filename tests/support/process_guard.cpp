#include "process_guard.h"

#include <signal.h>
#include <unistd.h>

#include <QFile>

namespace {

// The parent id from /proc/<pid>/stat: "pid (name) state ppid ...", the name may hold spaces.
qint64 parentOf(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray line = stat.readAll();
    const qsizetype nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0) return -1;
    const QList<QByteArray> fields = line.mid(nameEnd + 2).split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() : -1;
}

}  // namespace

ProcessGuard::~ProcessGuard() {
    for (const QString& path : m_pidFiles) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) m_pids.append(file.readAll().trimmed().toLongLong());
    }
    for (const qint64 pid : m_pids) {
        if (processExists(pid)) ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
}

bool terminateOwnChild(qint64 pid) {
    if (pid <= 0 || parentOf(pid) != ::getpid()) return false;
    return ::kill(static_cast<pid_t>(pid), SIGTERM) == 0;
}

bool processExists(qint64 pid) { return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0; }
