#include "update/network_fetch.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <memory>

namespace {

// The client may still be inside one of its reply's signals when the coroutine lets go of it.
struct LaterDelete {
    void operator()(QObject* object) const { object->deleteLater(); }
};

QCoro::Task<std::optional<FetchedDocument>> fetch(std::optional<QSslConfiguration> tls,
                                                  QUrl location, std::chrono::milliseconds limit) {
    QNetworkRequest request(location);
    if (tls) request.setSslConfiguration(*tls);

    const std::unique_ptr<QNetworkAccessManager, LaterDelete> client(new QNetworkAccessManager);
    QNetworkReply* reply = client->get(request);
    // A precise timer: a coarse one may fire early, and the limit covers the whole answer.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline.start(limit);
    co_await qCoro(reply).waitForFinished();
    deadline.stop();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (reply->error() != QNetworkReply::NoError || status.toInt() != 200) co_return std::nullopt;
    co_return FetchedDocument{reply->readAll(), reply->rawHeader("Content-Type")};
}

}  // namespace

DocumentFetch networkFetch(std::optional<QSslConfiguration> tls) {
    return [tls = std::move(tls)](QUrl location, std::chrono::milliseconds limit) {
        return fetch(tls, std::move(location), limit);
    };
}
