// The request module's entry: the whole run of zentrova_update_fetch (see its main.cpp) for a
// host that may be reached.
#include "request_module.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QHostInfo>
#include <QNetworkProxyFactory>
#include <QUrl>
#include <cstdio>

#if defined(Q_OS_WIN)
#include <fcntl.h>
#include <io.h>
#endif

#include "update/network_fetch.h"
#include "update/update_checker.h"

namespace {

// False when the location's host is reached directly and its name does not resolve: offline,
// the check then ends before the TLS stack loads. Through a proxy the proxy resolves the name.
// The program settles the plain offline case before it loads this module; this is the whole
// rule, with every proxy configuration Qt knows.
bool mayBeReachable(const QUrl& location) {
    const QList<QNetworkProxy> proxies =
        QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(location));
    if (!proxies.isEmpty() && proxies.first().type() != QNetworkProxy::NoProxy) return true;
    return QHostInfo::fromName(location.host()).error() == QHostInfo::NoError;
}

}  // namespace

extern "C" Q_DECL_EXPORT int zentrova_update_request_main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) return 1;
    const QUrl location(arguments.at(1), QUrl::StrictMode);
    if (!location.isValid() || location.scheme() != QStringLiteral("https")) return 1;
    if (!mayBeReachable(location)) return 1;

    const std::optional<FetchedDocument> answer =
        QCoro::waitFor(networkFetch()(location, UpdateChecker::timeLimit));
    if (!answer) return 1;
#if defined(Q_OS_WIN)
    // Byte for byte: in text mode Windows would write every line feed as CR LF.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    const QByteArray output = answer->contentType + '\n' + answer->body;
    const bool written =
        std::fwrite(output.constData(), 1, size_t(output.size()), stdout) == size_t(output.size());
    return written && std::fflush(stdout) == 0 ? 0 : 1;
}
