/*
 * Each accepted socket is encrypted, its request collected up to the blank line, and the answer
 * chosen by path from `routes`, with `response` as the fallback. The head goes out at once; the
 * body then follows either byte by byte on a timer or in stretches that stop at the hold offsets.
 * A stopped answer waits in m_held until releaseHeld() resumes it from its offset. The
 * certificates for such a server are made by running the openssl command in a temporary folder.
 */
#include "https_test_server.h"

#include <QFile>
#include <QProcess>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <utility>

HttpsTestServer::HttpsTestServer(QSslCertificate certificate, QSslKey key)
    : m_certificate(std::move(certificate)), m_key(std::move(key)) {
    listen(QHostAddress::LocalHost, 0);
}

QUrl HttpsTestServer::baseLocation(const QString& scheme) const {
    return QUrl(QStringLiteral("%1://127.0.0.1:%2/repository").arg(scheme).arg(serverPort()));
}

void HttpsTestServer::incomingConnection(qintptr descriptor) {
    auto* socket = new QSslSocket(this);
    socket->setSocketDescriptor(descriptor);
    socket->setLocalCertificate(m_certificate);
    socket->setPrivateKey(m_key);
    connect(socket, &QSslSocket::readyRead, this, [this, socket] { readRequest(socket); });
    connect(socket, &QSslSocket::disconnected, this, [this, socket] {
        // Both entries go before the socket is deleted, so releaseHeld() cannot write to a socket
        // that no longer exists.
        m_requests.remove(socket);
        m_held.remove(socket);
        socket->deleteLater();
    });
    // The certificate and key must be in place before the handshake starts. From here on readyRead
    // announces decrypted bytes.
    socket->startServerEncryption();
}

void HttpsTestServer::readRequest(QSslSocket* socket) {
    QByteArray& request = m_requests[socket];
    request += socket->readAll();
    // The headers end at the blank line; until then the part received waits in m_requests. The
    // path is the second word of the request: "GET /repository/a.zip HTTP/1.1" gives
    // "/repository/a.zip".
    if (!request.contains("\r\n\r\n")) return;
    const QString path = QString::fromLatin1(request.split(' ').value(1));
    requestedPaths.append(path);
    answer(socket, routes.value(path, response));
}

void HttpsTestServer::answer(QSslSocket* socket, const CannedResponse& canned) {
    const QByteArray reason = canned.status == 200 ? "OK" : "Other";
    QByteArray head = "HTTP/1.1 " + QByteArray::number(canned.status) + " " + reason + "\r\n";
    if (!canned.contentType.isEmpty()) head += "Content-Type: " + canned.contentType + "\r\n";
    if (!canned.location.isEmpty()) head += "Location: " + canned.location + "\r\n";
    head += canned.keepOpen ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    // The length is that of the whole body even when cutAfter stops it early, so the client can
    // tell that bytes are missing. Without the header, only the closing of the connection marks
    // the end.
    if (canned.announceLength) {
        head += "Content-Length: " + QByteArray::number(canned.body.size()) + "\r\n";
    }
    socket->write(head + "\r\n");
    // A trickling answer does not go through sendFrom(), so cutAfter, holdAt and keepOpen have no
    // effect on its body.
    if (canned.trickleMilliseconds > 0) return trickle(socket, canned);
    sendFrom(socket, canned, 0);
}

void HttpsTestServer::trickle(QSslSocket* socket, const CannedResponse& canned) {
    // The timer is a child of the socket and is deleted with it, so a client that leaves early
    // ends the trickle.
    auto* timer = new QTimer(socket);
    connect(timer, &QTimer::timeout, socket,
            [this, socket, timer, body = canned.body, sent = 0]() mutable {
                // The close comes one tick after the last byte: with 3 bytes at 10 ms, they go out
                // at about 10, 20 and 30 ms and the connection closes at 40.
                if (sent == body.size()) {
                    timer->stop();
                    socket->disconnectFromHost();
                    return;
                }
                socket->write(body.mid(sent++, 1));
                ++trickledBytes;
            });
    timer->start(canned.trickleMilliseconds);
}

void HttpsTestServer::sendFrom(QSslSocket* socket, const CannedResponse& canned, qint64 offset) {
    const qint64 end = canned.cutAfter < 0 ? canned.body.size() : canned.cutAfter;
    for (const qint64 hold : std::as_const(canned.holdAt)) {
        // Strictly greater, so a resumed answer does not stop again where it already stood. A
        // 10-byte body with holds at 4 and 7 sends bytes 0 to 3, then 4 to 6 after one release and
        // 7 to 9 after the next. Holds at or past the end are ignored.
        if (hold > offset && hold < end) {
            socket->write(canned.body.mid(offset, hold - offset));
            m_held.insert(socket, {canned, hold});
            return;
        }
    }
    socket->write(canned.body.mid(offset, end - offset));
    if (!canned.keepOpen) socket->disconnectFromHost();  // after the written bytes have gone out
}

void HttpsTestServer::releaseHeld() {
    // m_held is emptied first because sendFrom() may insert the same socket again at its next
    // hold; the loop walks the old entries only.
    const auto held = std::exchange(m_held, {});
    for (auto it = held.begin(); it != held.end(); ++it)
        sendFrom(it.key(), it.value().first, it.value().second);
}

namespace {

bool runOpenssl(const QString& folder, const QStringList& args) {
    QProcess openssl;
    openssl.setWorkingDirectory(folder);
    openssl.start(QStringLiteral("openssl"), args);
    // Also false when openssl cannot be started or takes longer than 60 seconds.
    return openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit &&
           openssl.exitCode() == 0;
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A CA of its own and a server certificate for the names in `subjectAltName` that it signed.
TestCertificates makeCertificates(const QByteArray& subjectAltName) {
    // The folder and the keys in it are removed on return, so everything needed later is read into
    // memory before that.
    QTemporaryDir dir;
    const QString folder = dir.path();
    // RSA, not ECDSA: Wine's certificate check (the Windows program's tests) now and then
    // rejected a freshly made ECDSA certificate as "The signature of the certificate is
    // invalid"; an ECDSA signature's length varies from one to the next, an RSA one's never.
    const QStringList rsaKey{"-newkey", "rsa:2048", "-nodes"};
    QFile extensions(dir.filePath("server.ext"));
    extensions.open(QIODevice::WriteOnly);
    extensions.write("subjectAltName=" + subjectAltName +
                     "\n"
                     "basicConstraints=CA:FALSE\n"
                     "extendedKeyUsage=serverAuth\n");
    // Closing flushes the file, which the last openssl command reads by name.
    extensions.close();
    // The order matters: the third command signs the second's request with the key and certificate
    // of the first. A failure skips the rest.
    const bool made =
        runOpenssl(folder, QStringList{"req", "-x509"} + rsaKey +
                               QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
                                           "-subj", "/CN=Zentrova Test CA"}) &&
        runOpenssl(folder, QStringList{"req"} + rsaKey +
                               QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj",
                                           "/CN=127.0.0.1"}) &&
        runOpenssl(folder, {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey",
                            "ca.key", "-CAcreateserial", "-out", "server.pem", "-days", "2",
                            "-extfile", "server.ext"});
    if (!made) return TestCertificates();
    TestCertificates certificates;
    certificates.authority = QSslCertificate(readFile(dir.filePath("ca.pem")));
    certificates.server = QSslCertificate(readFile(dir.filePath("server.pem")));
    certificates.serverKey = QSslKey(readFile(dir.filePath("server.key")), QSsl::Rsa);
    return certificates;
}

}  // namespace

const TestCertificates& TestCertificates::shared() {
    // Made on the first call and kept for the whole run, as generating keys is slow; a failed
    // attempt is kept too.
    static const TestCertificates certificates = makeCertificates("IP:127.0.0.1,DNS:localhost");
    return certificates;
}

TestCertificates TestCertificates::issuedFor(const QString& host) {
    return makeCertificates("DNS:" + host.toLatin1());
}

bool TestCertificates::writeAuthorityFolder(const QString& folder) const {
    QFile file(folder + QStringLiteral("/zentrova-test-ca.pem"));
    if (!file.open(QIODevice::WriteOnly) || file.write(authority.toPem()) < 0) return false;
    // The PEM text must be on disk before rehash reads the folder.
    file.close();
    // OpenSSL finds a CA in a folder by the hash of its name: rehash makes those links.
    return runOpenssl(folder, {"rehash", folder});
}
