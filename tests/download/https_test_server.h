#pragma once

#include <QByteArray>
#include <QHash>
#include <QSslCertificate>
#include <QSslKey>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

class QSslSocket;

// What the server answers to every request.
struct CannedResponse {
    int status = 200;
    QByteArray body;
    bool announceLength = true;
    // Closes the connection after this many body bytes (the rest is never sent); -1: all.
    qint64 cutAfter = -1;
    // Body offsets where sending stops until releaseHeld() is called, in ascending order.
    QList<qint64> holdAt{};
};

// An HTTPS server on 127.0.0.1 that answers each request with one canned response and then
// closes the connection.
class HttpsTestServer final : public QTcpServer {
public:
    HttpsTestServer(QSslCertificate certificate, QSslKey key);

    CannedResponse response;
    QStringList requestedPaths;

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
    void answer(QSslSocket* socket);
    // Sends the body from `offset` up to the next hold offset, or the rest and closes.
    void sendFrom(QSslSocket* socket, qint64 offset);

    QSslCertificate m_certificate;
    QSslKey m_key;
    QHash<QSslSocket*, QByteArray> m_requests;
    QHash<QSslSocket*, qint64> m_held;  // socket -> body offset it stopped at
};

// A certificate authority made at run time with the openssl command, and a server certificate
// for 127.0.0.1 that it signed. Empty when openssl is not available.
struct TestCertificates {
    QSslCertificate authority;
    QSslCertificate server;
    QSslKey serverKey;

    static const TestCertificates& shared();
    bool isValid() const { return !authority.isNull() && !server.isNull() && !serverKey.isNull(); }
};
