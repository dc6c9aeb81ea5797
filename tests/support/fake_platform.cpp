/*
 * Answers the platform questions of the code under test from public fields and records what was
 * asked, so a test can set the answers first and check the calls afterwards. File checks and
 * program runs can fall through to the real system platform; the other answers come from the
 * fields alone.
 */
#include "fake_platform.h"

#include "core/app_error.h"

void FakePlatform::findAdbOnSearchPath(const QString& adbPath, const QString& folder,
                                       std::function<bool()> adbFound) {
    os = OperatingSystem::linux;
    exePath = QStringLiteral("/opt/zentrova/zentrova_connect");
    support = temp = folder;
    files.insert(adbPath);
    // The lambda owns its copies of the path and the callback, since it runs long after this call
    // has returned. Arguments are ignored: `adbPath` exits with 0 whatever it is asked, and
    // programs other than it and `which` exit with 1.
    programs = [adbPath, adbFound = std::move(adbFound)](const QString& program,
                                                         const QStringList&) {
        if (program == QStringLiteral("which")) {
            const bool found = !adbFound || adbFound();
            return found ? ProgramOutput{.exitCode = 0, .stdOut = adbPath + u'\n'}
                         : ProgramOutput{.exitCode = 1};
        }
        return ProgramOutput{.exitCode = program == adbPath ? 0 : 1};
    };
}

std::optional<QString> FakePlatform::environmentVariable(const QString& name) const {
    // Keeps a variable that is set but empty apart from one that is not set.
    if (!environment.contains(name)) return std::nullopt;
    return environment.value(name);
}

bool FakePlatform::fileExists(const QString& path) const {
    existenceChecks.append(path);
    return useRealFileSystem ? m_system.fileExists(path) : files.contains(path);
}

QCoro::Task<ProgramOutput> FakePlatform::runProgram(QString program, QStringList args,
                                                    std::chrono::milliseconds limit) {
    // Recorded before the answer, so a run whose `programs` callback throws is still listed.
    programRuns.append(QStringList{program} + args);
    programLimits.append(limit);
    if (programs) co_return programs(program, args);
    co_return co_await m_system.runProgram(program, args, limit);
}

QString FakePlatform::supportFolder() const {
    if (!support) throw AppError(QStringLiteral("No support folder"));
    return *support;
}

bool FakePlatform::canOpenUrl(const QUrl& url) const {
    openQueries.append(url);
    return opensUrls;
}

bool FakePlatform::openUrl(const QUrl& url) {
    openedUrls.append(url);
    return openSucceeds;
}
