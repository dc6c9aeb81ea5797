#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <optional>

enum class OperatingSystem { windows, macos, linux };

// What a program run through the platform printed: its exit code and its standard output and
// error, decoded in the system's code page.
struct ProgramOutput {
    int exitCode = 0;
    QString stdOut{};
    QString stdErr{};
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
    // Runs a program without a shell; standard input is closed. Raises AppError when it cannot
    // be started, and when it runs past `limit`: it is then killed.
    virtual QCoro::Task<ProgramOutput> runProgram(QString program, QStringList args,
                                                  std::chrono::milliseconds limit) = 0;
    // The per-user folder that stays the same between runs, created when missing.
    // Raises AppError when it cannot be obtained.
    virtual QString supportFolder() const = 0;
    // Nothing when the platform has no usable temporary folder.
    virtual std::optional<QString> temporaryFolder() const = 0;
    // The running program's version ("major.minor.patch") as its version information states
    // it, or the version this build was made as when that cannot be read.
    virtual QString programVersion() const = 0;
    // Whether some application of the system (the web browser for web links) can open `url`.
    virtual bool canOpenUrl(const QUrl& url) const = 0;
    // Opens `url` in that external application, never inside the tool; false when it could not.
    virtual bool openUrl(const QUrl& url) = 0;
};
