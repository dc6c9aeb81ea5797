#pragma once

#include <QString>
#include <QStringList>
#include <chrono>

#include "core/app_error.h"

// No usable ADB executable could be located.
class AdbNotFoundException : public AppError {
public:
    AdbNotFoundException();
};

// An ADB run outlasted its time limit; the child was left running.
class AdbTimeoutException : public AppError {
public:
    AdbTimeoutException(QStringList args, std::chrono::milliseconds timeout);

    const QStringList& args() const noexcept { return m_args; }
    std::chrono::milliseconds timeout() const noexcept { return m_timeout; }

private:
    QStringList m_args;
    std::chrono::milliseconds m_timeout;
};

// What the screens are given in place of every "ADB not found" failure of the device listing.
class AdbUnavailableException : public AppError {
public:
    explicit AdbUnavailableException(QString message);
};
