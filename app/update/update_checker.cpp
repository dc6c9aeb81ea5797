/*
 * Makes one request to the origin and puts the answer through parsing, the link test and the
 * version comparison in turn. The first step that fails ends the check with nothing.
 */
#include "update/update_checker.h"

#include "core/platform.h"
#include "update/download_link.h"
#include "update/version_comparison.h"
#include "update/version_document.h"

UpdateChecker::UpdateChecker(Platform& platform, QUrl origin, DocumentFetch fetch)
    : m_platform(platform), m_origin(std::move(origin)), m_fetch(std::move(fetch)) {}

QUrl UpdateChecker::builtInOrigin() { return QUrl(QStringLiteral(ZENTROVA_UPDATE_ORIGIN)); }

// Members are read again after the wait, so the checker must outlive the task.
QCoro::Task<std::optional<UpdateInfo>> UpdateChecker::checkForUpdate() const {
    const std::optional<FetchedDocument> answer = co_await fetchDocument();
    if (!answer) co_return std::nullopt;
    std::optional<UpdateInfo> release = parseVersionDocument(answer->body, answer->contentType);
    if (!release || !isTrustedDownloadLink(release->downloadUrl, updateHost())) {
        co_return std::nullopt;
    }
    const QString current = m_platform.programVersion();
    if (!isNewerVersion(current, release->version)) co_return std::nullopt;
    release->updateAvailable = true;
    co_return release;
}

QCoro::Task<std::optional<FetchedDocument>> UpdateChecker::fetchDocument() const {
    if (m_origin.scheme() != QStringLiteral("https") || m_origin.host().isEmpty()) {
        co_return std::nullopt;
    }
    QUrl location = m_origin;
    // Replaces any path the origin carries; its port is kept.
    location.setPath(QStringLiteral("/api/version.json"));
    co_return co_await m_fetch(std::move(location), timeLimit);
}
