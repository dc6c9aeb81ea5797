#pragma once

#include <QCoro/QCoroTask>
#include <QUrl>
#include <chrono>
#include <optional>

#include "update/document_fetch.h"
#include "update/update_info.h"

class Platform;

// Asks the update endpoint once which release is current. Every failure (network, TLS, time
// limit, status, document, link) yields nothing and is neither logged nor shown, so the tool
// always starts when the endpoint cannot positively announce a newer release.
class UpdateChecker {
public:
    // The whole request, answer body included, must be done within this time.
    static constexpr std::chrono::milliseconds timeLimit{5000};

    // `origin` is https://host[:port] of the update endpoint; `fetch` makes the one request.
    UpdateChecker(Platform& platform, QUrl origin, DocumentFetch fetch);

    // The origin the build was configured with.
    static QUrl builtInOrigin();

    // The announced release with `updateAvailable` set when it is newer than the running
    // program and its download link is trusted; nothing otherwise. Never raises.
    QCoro::Task<std::optional<UpdateInfo>> checkForUpdate() const;

private:
    // The host download links must be on.
    QString updateHost() const { return m_origin.host(); }

    // The body of a 200 answer, or nothing.
    QCoro::Task<std::optional<FetchedDocument>> fetchDocument() const;

    Platform& m_platform;
    QUrl m_origin;
    DocumentFetch m_fetch;
};
