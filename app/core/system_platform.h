#pragma once

#include "core/platform.h"

// The platform the program runs on.
class SystemPlatform final : public Platform {
public:
    OperatingSystem operatingSystem() const override;
    QString executablePath() const override;
    std::optional<QString> environmentVariable(const QString& name) const override;
    bool fileExists(const QString& path) const override;
    QCoro::Task<ProgramOutput> runProgram(QString program, QStringList args) override;
    QString supportFolder() const override;
    std::optional<QString> temporaryFolder() const override;
    QString programVersion() const override;
};
