/*
 * Makes processes take turns through a system lock on an open file. Both platform versions of
 * take() open the file without emptying it, lock it, and only then write the process id for
 * holderOf() to read. The lock lasts as long as the ProcessLock object, whose destructor closes
 * the handle; the file itself stays behind.
 */
#include "core/process_lock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "core/app_error.h"
#include "core/platform.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace {

QByteArray ownId() { return QByteArray::number(QCoreApplication::applicationPid()) + '\n'; }

AppError openError(const QString& path, const QString& reason) {
    return AppError(QStringLiteral("Unable to open %1: %2").arg(path, reason));
}

}  // namespace

#ifdef Q_OS_WIN

namespace {
// The locked byte lies far past the id, so that readers of the id are never refused.
constexpr DWORD lockedOffset = 0x40000000;
}  // namespace

std::unique_ptr<ProcessLock> ProcessLock::take(const QString& path, bool wait) {
    const HANDLE file =
        CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        throw openError(path, QStringLiteral("error %1").arg(GetLastError()));
    }
    // One byte is locked, at an offset the id never reaches; Windows allows locking beyond the end
    // of a file.
    OVERLAPPED at{};
    at.Offset = lockedOffset;
    const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
    if (!LockFileEx(file, flags, 0, 1, 0, &at)) {
        // Fetched before CloseHandle, which may replace the last error.
        const DWORD error = GetLastError();
        CloseHandle(file);
        if (wait) throw openError(path, QStringLiteral("lock error %1").arg(error));
        return nullptr;
    }
    // Written only by the winner, so a failed try leaves the holder's id in place.
    const QByteArray id = ownId();
    DWORD written = 0;
    SetEndOfFile(file);  // at the start: empties it
    WriteFile(file, id.constData(), DWORD(id.size()), &written, nullptr);
    return std::unique_ptr<ProcessLock>(new ProcessLock(qintptr(file)));
}

ProcessLock::~ProcessLock() { CloseHandle(HANDLE(m_handle)); }

#else

std::unique_ptr<ProcessLock> ProcessLock::take(const QString& path, bool wait) {
    const int file =
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (file < 0) throw openError(path, QString::fromLocal8Bit(strerror(errno)));
    // flock belongs to the open file, not the process: a second open of it here conflicts too,
    // and children started later do not inherit it (O_CLOEXEC).
    int locked = -1;
    // A signal can interrupt a blocking flock, which is no failure, so the wait starts over; a try
    // without waiting runs once.
    do {
        locked = ::flock(file, wait ? LOCK_EX : LOCK_EX | LOCK_NB);
    } while (locked != 0 && wait && errno == EINTR);
    if (locked != 0) {
        // Saved before close(), which may change errno.
        const QString reason = QString::fromLocal8Bit(strerror(errno));
        ::close(file);
        if (wait) throw openError(path, reason);
        return nullptr;
    }
    const QByteArray id = ownId();
    // Should it fail, only the id others read is missing: the lock holds all the same.
    const bool idWritten =
        ::ftruncate(file, 0) == 0 && ::pwrite(file, id.constData(), id.size(), 0) == id.size();
    Q_UNUSED(idWritten);
    return std::unique_ptr<ProcessLock>(new ProcessLock(file));
}

// Closing the only descriptor of this open file drops its flock.
ProcessLock::~ProcessLock() { ::close(int(m_handle)); }

#endif

// Null means the lock was not obtained; a file that cannot be opened still raises AppError.
std::unique_ptr<ProcessLock> ProcessLock::tryAcquire(const QString& path) {
    return take(path, false);
}

std::unique_ptr<ProcessLock> ProcessLock::acquire(const QString& path) { return take(path, true); }

QString ProcessLock::pathFor(const Platform& platform, const QString& name) {
    const QDir support(platform.supportFolder());
    // mkpath also succeeds when the folder is already there, so repeated calls are fine.
    if (!support.exists() || !support.mkpath(QStringLiteral("locks"))) {
        throw AppError(QStringLiteral("Unable to create ") +
                       support.filePath(QStringLiteral("locks")));
    }
    return support.filePath(QStringLiteral("locks/") + name);
}

// The id outlives the lock, so a number names the last process that wrote one and does not prove
// that it still holds the lock. A missing, empty or non-numeric file gives nothing; "1234" and a
// line end give 1234.
std::optional<qint64> ProcessLock::holderOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    bool number = false;
    const qint64 pid = file.readLine(32).trimmed().toLongLong(&number);
    return number ? std::optional(pid) : std::nullopt;
}
