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

    // What the code under test asked, in order.
    mutable QStringList existenceChecks;
    QList<QStringList> programRuns;  // program followed by its arguments

    OperatingSystem operatingSystem() const override { return os; }
    QString executablePath() const override { return exePath; }
    std::optional<QString> environmentVariable(const QString& name) const override;
    bool fileExists(const QString& path) const override;
    QCoro::Task<ProgramOutput> runProgram(QString program, QStringList args) override;
    QString supportFolder() const override;
    std::optional<QString> temporaryFolder() const override { return temp; }
    QString programVersion() const override { return version; }

private:
    SystemPlatform m_system;
};
