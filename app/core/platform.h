#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include <QCoro/QCoroTask>

enum class OperatingSystem { windows, macos, linux };

// What a program run through the platform printed: its exit code and its standard output,
// decoded in the system's code page.
struct ProgramOutput {
    int exitCode = 0;
    QString stdOut;
};

// Everything that differs per operating system or must be faked in tests. One real
// implementation (SystemPlatform); tests use their own.
class Platform {
public:
    virtual ~Platform() = default;

    virtual OperatingSystem operatingSystem() const = 0;
    // Resolved full path of the running executable.
    virtual QString executablePath() const = 0;
    // Value of an environment variable; nothing when it is not set.
    virtual std::optional<QString> environmentVariable(const QString& name) const = 0;
    virtual bool fileExists(const QString& path) const = 0;
    // Runs a program without a time limit and without a shell; standard input is closed.
    // Raises AppError when it cannot be started.
    virtual QCoro::Task<ProgramOutput> runProgram(QString program, QStringList args) = 0;
    // The per-user folder that stays the same between runs, created when missing.
    // Raises AppError when it cannot be obtained.
    virtual QString supportFolder() const = 0;
    // Nothing when the platform has no usable temporary folder.
    virtual std::optional<QString> temporaryFolder() const = 0;
    // The program's own version number, such as "1.0.4".
    virtual QString programVersion() const = 0;
};
