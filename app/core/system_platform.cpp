#include "core/system_platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QCoro/QCoroProcess>

#include "core/app_error.h"
#include "core/child_process.h"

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
    return QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
}

std::optional<QString> SystemPlatform::environmentVariable(const QString& name) const {
    const auto environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(name)) return std::nullopt;
    return environment.value(name);
}

bool SystemPlatform::fileExists(const QString& path) const {
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

QCoro::Task<ProgramOutput> SystemPlatform::runProgram(QString program, QStringList args) {
    auto process = makeChildProcess(program, args);
    if (!co_await qCoro(*process).start()) {
        throw AppError(process->errorString());
    }
    co_await qCoro(*process).waitForFinished(-1);
    if (process->exitStatus() == QProcess::CrashExit) {
        throw AppError(program + " crashed");
    }
    co_return ProgramOutput{process->exitCode(),
                            QString::fromLocal8Bit(process->readAllStandardOutput())};
}

QString SystemPlatform::supportFolder() const {
    const QString path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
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
    // The build stamps the project's version in; it is the one the version resource carries.
    return QStringLiteral(ZENTROVA_PROGRAM_VERSION);
}
