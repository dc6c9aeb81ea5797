#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

#include "adb/process_output.h"

// Runs the ADB executable at a fixed path, one child process per command, under a time limit.
// Holds no other state, so runs may overlap freely.
class AdbRunner {
public:
    static constexpr std::chrono::milliseconds defaultTimeout{std::chrono::seconds(30)};

    explicit AdbRunner(QString adbPath);

    const QString& adbPath() const { return m_adbPath; }

    // Raises AdbTimeoutException when the limit (default 30 s, counted from the start) passes;
    // the child is then left running. A failure to start or an output that is not UTF-8 raises
    // AppError. A non-zero exit code is returned, not raised.
    QCoro::Task<ProcessOutput> run(QStringList args,
                                   std::optional<std::chrono::milliseconds> timeout = {}) const;
    // `run` with "-s" and the serial in front of the arguments.
    QCoro::Task<ProcessOutput> runOnDevice(
        QString serial, QStringList args,
        std::optional<std::chrono::milliseconds> timeout = {}) const;

private:
    QString m_adbPath;
};
