#pragma once

#include <QByteArray>
#include <QHash>
#include <QSslCertificate>
#include <QSslKey>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

class QSslSocket;

// What the server answers to a request.
struct CannedResponse {
    int status = 200;
    QByteArray body;
    bool announceLength = true;
    // Closes the connection after this many body bytes (the rest is never sent); -1: all.
    qint64 cutAfter = -1;
    QByteArray contentType = "application/zip";  // empty: no Content-Type header
    QByteArray location;                         // sent as Location when not empty
    // When positive, the body goes out one byte per this many milliseconds.
    int trickleMilliseconds = 0;
    // Body offsets where sending stops until releaseHeld() is called, in ascending order.
    QList<qint64> holdAt{};
    // The connection stays open after the body, as a server that keeps connections alive
    // leaves it to the client to close.
    bool keepOpen = false;
};

// An HTTPS server on 127.0.0.1 that answers each request with one canned response and then
// closes the connection.
class HttpsTestServer final : public QTcpServer {
public:
    HttpsTestServer(QSslCertificate certificate, QSslKey key);

    // The answer to a path without a route of its own.
    CannedResponse response;
    // Answers by request path.
    QHash<QString, CannedResponse> routes;
    QStringList requestedPaths;
    // Body bytes sent so far, one at a time, by trickling answers.
    qint64 trickledBytes = 0;

    // The base location the archive names are appended to.
    QUrl baseLocation(const QString& scheme = QStringLiteral("https")) const;
    // Sends every held response on to its next hold offset, or to its end.
    void releaseHeld();
    // Whether a response is waiting at a hold offset.
    bool isHolding() const { return !m_held.isEmpty(); }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void readRequest(QSslSocket* socket);
    void answer(QSslSocket* socket, const CannedResponse& canned);
    void trickle(QSslSocket* socket, const CannedResponse& canned);
    // Sends the body from `offset` up to the next hold offset, or the rest and closes.
    void sendFrom(QSslSocket* socket, const CannedResponse& canned, qint64 offset);

    QSslCertificate m_certificate;
    QSslKey m_key;
    QHash<QSslSocket*, QByteArray> m_requests;
    // socket -> the response it is sending and the body offset it stopped at
    QHash<QSslSocket*, std::pair<CannedResponse, qint64>> m_held;
};

// A certificate authority made at run time with the openssl command, and a server certificate
// for 127.0.0.1 that it signed. Empty when openssl is not available.
struct TestCertificates {
    QSslCertificate authority;
    QSslCertificate server;
    QSslKey serverKey;

    static const TestCertificates& shared();
    // A CA of its own with a server certificate for `host` (a DNS name).
    static TestCertificates issuedFor(const QString& host);
    // Writes the CA into `folder` as a certificate folder of the system's kind (/etc/ssl/certs):
    // the PEM file and the link by its subject hash that OpenSSL looks it up by.
    bool writeAuthorityFolder(const QString& folder) const;

    bool isValid() const { return !authority.isNull() && !server.isNull() && !serverKey.isNull(); }
};
