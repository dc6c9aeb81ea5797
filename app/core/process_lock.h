#pragma once

#include <QString>
#include <memory>
#include <optional>

class Platform;

// A lock on a file, held by one process at a time among all processes of this user, and freed
// by the system when its process ends in any way, crashes included. The file holds the
// holder's process id, which others may read while it is held. Two locks on one file conflict
// within one process too.
class ProcessLock {
public:
    ~ProcessLock();
    ProcessLock(const ProcessLock&) = delete;
    ProcessLock& operator=(const ProcessLock&) = delete;

    // The lock on `path` (made when missing), or nothing when another holds it. Raises
    // AppError when the file cannot be opened.
    static std::unique_ptr<ProcessLock> tryAcquire(const QString& path);
    // The lock on `path`, waiting while another holds it: for locks held only as long as one
    // write takes. Raises AppError when the file cannot be opened or locked.
    static std::unique_ptr<ProcessLock> acquire(const QString& path);
    // The process id the holder of `path` wrote; nothing when unreadable.
    static std::optional<qint64> holderOf(const QString& path);
    // Where the lock `name` of this user's processes lives: the support folder's lock folder,
    // made when missing (the support folder is the platform's to make). Raises AppError.
    static QString pathFor(const Platform& platform, const QString& name);

private:
    explicit ProcessLock(qintptr handle) : m_handle(handle) {}
    static std::unique_ptr<ProcessLock> take(const QString& path, bool wait);

    qintptr m_handle;  // the open file: a descriptor, or a Windows handle
};
