#include "process_guard.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
// after windows.h, whose types it uses
#include <tlhelp32.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_WIN

// The parent id from a Toolhelp snapshot. Windows reuses ids too, and a parent's id outlives the
// parent, so the child must also have started after this process: then the id cannot stand for
// an older process of someone else.
qint64 parentOf(qint64 pid) {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    qint64 parent = -1;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && parent < 0;
         more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == DWORD(pid)) parent = entry.th32ParentProcessID;
    }
    CloseHandle(snapshot);
    return parent;
}

ULONGLONG creationTime(HANDLE process) {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
    return ULONGLONG(created.dwHighDateTime) << 32 | created.dwLowDateTime;
}

bool startedAfterUs(HANDLE process) {
    const ULONGLONG own = creationTime(GetCurrentProcess());
    const ULONGLONG its = creationTime(process);
    return own != 0 && its >= own;
}

void killNow(qint64 pid) {
    const HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(pid));
    if (!process) return;
    TerminateProcess(process, 1);
    CloseHandle(process);
}

#else

// The fields of /proc/<pid>/stat after the name: "pid (name) state ppid ...", the name may hold
// spaces. Nothing when there is no such process.
QList<QByteArray> statusFields(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return {};
    const QByteArray line = stat.readAll();
    const qsizetype nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0) return {};
    return line.mid(nameEnd + 2).split(' ');
}

qint64 parentOf(qint64 pid) {
    const QList<QByteArray> fields = statusFields(pid);
    return fields.size() > 1 ? fields[1].toLongLong() : -1;
}

void killNow(qint64 pid) { ::kill(static_cast<pid_t>(pid), SIGKILL); }

#endif

}  // namespace

ProcessGuard::~ProcessGuard() {
    for (const QString& path : m_pidFiles) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) m_pids.append(file.readAll().trimmed().toLongLong());
    }
    for (const qint64 pid : m_pids) {
        if (processExists(pid)) killNow(pid);
    }
}

#ifdef Q_OS_WIN

bool terminateOwnChild(qint64 pid) {
    if (pid <= 0 || parentOf(pid) != qint64(GetCurrentProcessId())) return false;
    const HANDLE process =
        OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process) return false;
    const bool ended = startedAfterUs(process) && TerminateProcess(process, 1);
    CloseHandle(process);
    return ended;
}

bool processRuns(qint64 pid) { return processExists(pid); }

// Windows has no zombies: an ended process whose handle is still held no longer runs.
bool processExists(qint64 pid) {
    if (pid <= 0) return false;
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process) return false;
    DWORD code = 0;
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
}

#else

bool terminateOwnChild(qint64 pid) {
    if (pid <= 0 || parentOf(pid) != ::getpid()) return false;
    return ::kill(static_cast<pid_t>(pid), SIGTERM) == 0;
}

bool processExists(qint64 pid) { return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0; }

bool processRuns(qint64 pid) {
    const QList<QByteArray> fields = pid > 0 ? statusFields(pid) : QList<QByteArray>();
    return !fields.isEmpty() && fields[0] != "Z";
}

#endif
