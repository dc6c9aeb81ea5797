#pragma once

#include <QMap>
#include <QSet>
#include <functional>

#include "core/platform.h"
#include "core/system_platform.h"

// A platform whose every answer is set by the test. Files are virtual unless
// useRealFileSystem is set; programs are answered by `programs` when set, else really run.
class FakePlatform final : public Platform {
public:
    OperatingSystem os = OperatingSystem::windows;
    QString exePath = QStringLiteral("C:\\Program Files\\Zentrova\\zentrova_connect.exe");
    QMap<QString, QString> environment;
    QSet<QString> files;
    bool useRealFileSystem = false;
    // Answers a program run; throw AppError to simulate a program that cannot be started.
    std::function<ProgramOutput(const QString& program, const QStringList& args)> programs;
    std::optional<QString> support;  // nothing: the support folder cannot be obtained
    std::optional<QString> temp;
    QString version = QStringLiteral("9.8.7");
    bool opensUrls = true;     // what canOpenUrl answers
    bool openSucceeds = true;  // what openUrl answers

    // What the code under test asked, in order.
    mutable QStringList existenceChecks;
    QList<QStringList> programRuns;                  // program followed by its arguments
    QList<std::chrono::milliseconds> programLimits;  // the time limit of each run
    mutable QList<QUrl> openQueries;                 // asked canOpenUrl
    QList<QUrl> openedUrls;                          // asked openUrl

    // A Linux machine whose search path finds the fake adb at `adbPath`: `which` answers that
    // path (while `adbFound`, when given, says yes) and the path answers ADB's version check.
    // `folder` is both the support and the temporary folder.
    void findAdbOnSearchPath(const QString& adbPath, const QString& folder,
                             std::function<bool()> adbFound = {});

    OperatingSystem operatingSystem() const override { return os; }
    QString executablePath() const override { return exePath; }
    std::optional<QString> environmentVariable(const QString& name) const override;
    bool fileExists(const QString& path) const override;
    QCoro::Task<ProgramOutput> runProgram(QString program, QStringList args,
                                          std::chrono::milliseconds limit) override;
    QString supportFolder() const override;
    std::optional<QString> temporaryFolder() const override { return temp; }
    QString programVersion() const override { return version; }
    bool canOpenUrl(const QUrl& url) const override;
    bool openUrl(const QUrl& url) override;

private:
    SystemPlatform m_system;
};
