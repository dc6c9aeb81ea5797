/*
 * Declares the Platform implementation that asks the real system, and that owns the opener its two
 * link calls depend on.
 */
#pragma once

#include <memory>

#include "core/platform.h"
#include "core/url_opener.h"

// The platform the program runs on. Links open through the opener put in place, if any.
class SystemPlatform final : public Platform {
public:
    explicit SystemPlatform(std::unique_ptr<UrlOpener> urlOpener = nullptr);

    OperatingSystem operatingSystem() const override;
    QString executablePath() const override;
    std::optional<QString> environmentVariable(const QString& name) const override;
    bool fileExists(const QString& path) const override;
    // Raises AppError on a timeout, a failed start or a crash; a non-zero exit code comes back in
    // the result.
    QCoro::Task<ProgramOutput> runProgram(QString program, QStringList args,
                                          std::chrono::milliseconds limit) override;
    QString supportFolder() const override;
    std::optional<QString> temporaryFolder() const override;
    QString programVersion() const override;
    bool canOpenUrl(const QUrl& url) const override;
    bool openUrl(const QUrl& url) override;

private:
    // May be null; canOpenUrl and openUrl then both return false.
    std::unique_ptr<UrlOpener> m_urlOpener;
};
