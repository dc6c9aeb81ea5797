#include "update/update_checker.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <memory>

#include "core/platform.h"
#include "update/download_link.h"
#include "update/version_comparison.h"
#include "update/version_document.h"

namespace {

// The client may still be inside one of its reply's signals when the coroutine lets go of it.
struct LaterDelete {
    void operator()(QObject* object) const { object->deleteLater(); }
};

}  // namespace

UpdateChecker::UpdateChecker(Platform& platform, QUrl origin, std::optional<QSslConfiguration> tls)
    : m_platform(platform), m_origin(std::move(origin)), m_tls(std::move(tls)) {}

QUrl UpdateChecker::builtInOrigin() { return QUrl(QStringLiteral(ZENTROVA_UPDATE_ORIGIN)); }

QCoro::Task<std::optional<UpdateInfo>> UpdateChecker::checkForUpdate() const {
    const std::optional<Answer> answer = co_await fetchDocument();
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

QCoro::Task<std::optional<UpdateChecker::Answer>> UpdateChecker::fetchDocument() const {
    if (m_origin.scheme() != QStringLiteral("https") || m_origin.host().isEmpty()) {
        co_return std::nullopt;
    }
    QUrl location = m_origin;
    location.setPath(QStringLiteral("/api/version.json"));
    QNetworkRequest request(location);
    if (m_tls) request.setSslConfiguration(*m_tls);

    // A client of its own, gone with this request; the reply is its child.
    const std::unique_ptr<QNetworkAccessManager, LaterDelete> client(new QNetworkAccessManager);
    QNetworkReply* reply = client->get(request);
    // A precise timer: a coarse one may fire early, and the limit covers the whole answer.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline.start(timeLimit);
    co_await qCoro(reply).waitForFinished();
    deadline.stop();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (reply->error() != QNetworkReply::NoError || status.toInt() != 200) co_return std::nullopt;
    co_return Answer{reply->readAll(), reply->rawHeader("Content-Type")};
}
