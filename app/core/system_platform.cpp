/*
 * Answers questions about the machine the program runs on through Qt and, on Windows, the version
 * resource API. The lookups stand alone, except that the Windows program version is read from the
 * file that executablePath finds. A child program runs as a coroutine under a time limit and ends
 * either as collected output or as an AppError. Link calls go to the opener handed over at
 * construction.
 */
#include "core/system_platform.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include "core/app_error.h"
#include "core/child_process.h"
#include "core/condition_wait.h"
#include "core/program_version.h"

#if defined(Q_OS_WIN)
#include <windows.h>

#include <vector>

namespace {

// The file version of the executable's version resource, as "major.minor.patch".
std::optional<QString> readVersionResource(const QString& executable) {
    const std::wstring path = QDir::toNativeSeparators(executable).toStdWString();
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    // Zero means the size could not be read, for instance because the file has no version
    // resource.
    if (size == 0) return std::nullopt;
    std::vector<char> data(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data())) return std::nullopt;
    // VerQueryValueW points this into `data`, so the buffer must live until the numbers are
    // formatted.
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &length) ||
        info == nullptr || length < sizeof(VS_FIXEDFILEINFO)) {
        return std::nullopt;
    }
    // Each DWORD packs two 16-bit numbers: 0x00010002 and 0x00030004 give "1.2.3", and the fourth
    // number, 4, is dropped.
    return QStringLiteral("%1.%2.%3")
        .arg(HIWORD(info->dwFileVersionMS))
        .arg(LOWORD(info->dwFileVersionMS))
        .arg(HIWORD(info->dwFileVersionLS));
}

}  // namespace
#endif

SystemPlatform::SystemPlatform(std::unique_ptr<UrlOpener> urlOpener)
    : m_urlOpener(std::move(urlOpener)) {}

OperatingSystem SystemPlatform::operatingSystem() const {
#if defined(Q_OS_WIN)
    return OperatingSystem::windows;
#elif defined(Q_OS_MACOS)
    return OperatingSystem::macos;
#else
    return OperatingSystem::linux;
#endif
}

QString SystemPlatform::executablePath() const {
    // The canonical path has symbolic links resolved, and is empty when the file no longer exists.
    return QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
}

std::optional<QString> SystemPlatform::environmentVariable(const QString& name) const {
    const auto environment = QProcessEnvironment::systemEnvironment();
    // Keeps an unset variable apart from one set to empty text, since value() gives an empty
    // string for both.
    if (!environment.contains(name)) return std::nullopt;
    return environment.value(name);
}

bool SystemPlatform::fileExists(const QString& path) const {
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

QCoro::Task<ProgramOutput> SystemPlatform::runProgram(QString program, QStringList args,
                                                      std::chrono::milliseconds limit) {
    auto process = makeChildProcess(program, args);
    process->start(QIODevice::ReadOnly);
    if (!co_await waitUntilNotRunning(process.get(), QDeadlineTimer(limit, Qt::PreciseTimer))) {
        process->kill();
        abandonChildProcess(std::move(process));
        // Rounded up, so a limit of 1500 ms reads "2 s" and one of 200 ms reads "1 s", not "0 s".
        throw AppError(program + QStringLiteral(" did not end within %1 s")
                                     .arg(std::chrono::ceil<std::chrono::seconds>(limit).count()));
    }
    // A program that never started has no exit code or output, so this comes before both are read.
    if (process->error() == QProcess::FailedToStart) {
        throw AppError(process->errorString());
    }
    // After a crash the exit code means nothing. A non-zero code from a normal exit is no error
    // here: the caller gets it with the output.
    if (process->exitStatus() == QProcess::CrashExit) {
        throw AppError(program + " crashed");
    }
    co_return ProgramOutput{process->exitCode(),
                            QString::fromLocal8Bit(process->readAllStandardOutput()),
                            QString::fromLocal8Bit(process->readAllStandardError())};
}

QString SystemPlatform::supportFolder() const {
    const QString path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // mkpath also succeeds when the folder already exists.
    if (path.isEmpty() || !QDir().mkpath(path)) {
        throw AppError("Unable to get application support directory");
    }
    return path;
}

std::optional<QString> SystemPlatform::temporaryFolder() const {
    const QString path = QDir::tempPath();
    if (path.isEmpty() || !QFileInfo(path).isDir()) return std::nullopt;
    return path;
}

QString SystemPlatform::programVersion() const {
#if defined(Q_OS_WIN)
    return readVersionResource(executablePath()).value_or(builtInProgramVersion());
#else
    // Only the Windows program carries a version resource; elsewhere the build states it.
    return builtInProgramVersion();
#endif
}

bool SystemPlatform::canOpenUrl(const QUrl& url) const {
    return m_urlOpener && m_urlOpener->canOpen(url);
}

bool SystemPlatform::openUrl(const QUrl& url) { return m_urlOpener && m_urlOpener->open(url); }
