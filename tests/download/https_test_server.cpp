/*
 * Plays the download site for the tests: it takes TLS connections on the loopback address and
 * answers with whatever `response` holds at that moment. A connection runs from
 * incomingConnection() through readRequest(), which waits for the end of the request head, to
 * answer() and sendFrom(). A body with hold offsets pauses in m_held until releaseHeld() moves it
 * on. It all hangs on socket signals, so the server's thread has to run its event loop while a
 * client waits. The certificates come from the openssl command, once per process.
 */
#include "https_test_server.h"

#include <QFile>
#include <QProcess>
#include <QSslSocket>
#include <QTemporaryDir>
#include <utility>

HttpsTestServer::HttpsTestServer(QSslCertificate certificate, QSslKey key)
    : m_certificate(std::move(certificate)), m_key(std::move(key)) {
    // Port 0 lets the system choose a free port; baseLocation() reads it back.
    listen(QHostAddress::LocalHost, 0);
}

// The scheme changes the text of the location alone; the port behind it speaks TLS in either case.
QUrl HttpsTestServer::baseLocation(const QString& scheme) const {
    return QUrl(QStringLiteral("%1://127.0.0.1:%2/repository").arg(scheme).arg(serverPort()));
}

void HttpsTestServer::incomingConnection(qintptr descriptor) {
    auto* socket = new QSslSocket(this);
    socket->setSocketDescriptor(descriptor);
    socket->setLocalCertificate(m_certificate);
    socket->setPrivateKey(m_key);
    connect(socket, &QSslSocket::readyRead, this, [this, socket] { readRequest(socket); });
    // The socket leaves both tables before it is deleted, so releaseHeld() cannot meet a dangling
    // pointer.
    connect(socket, &QSslSocket::disconnected, this, [this, socket] {
        m_requests.remove(socket);
        m_held.remove(socket);
        socket->deleteLater();
    });
    socket->startServerEncryption();
}

void HttpsTestServer::readRequest(QSslSocket* socket) {
    // A request may arrive in several pieces, so they are gathered per socket until the blank line
    // that ends the head.
    QByteArray& request = m_requests[socket];
    request += socket->readAll();
    if (!request.contains("\r\n\r\n")) return;
    // "GET /repository/a.zip HTTP/1.1" split at spaces has the path at index 1; value() gives an
    // empty path for a malformed line.
    requestedPaths.append(QString::fromLatin1(request.split(' ').value(1)));
    answer(socket);
}

void HttpsTestServer::answer(QSslSocket* socket) {
    const QByteArray reason = response.status == 200 ? "OK" : "Not Found";
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " " + reason + "\r\n";
    head += "Content-Type: application/zip\r\nConnection: close\r\n";
    // The announced length is that of the whole body even when cutAfter ends it sooner, which lets
    // a client notice the cut. Without it, closing the connection marks the end.
    if (response.announceLength) {
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    }
    socket->write(head + "\r\n");
    sendFrom(socket, 0);
}

void HttpsTestServer::sendFrom(QSslSocket* socket, qint64 offset) {
    const qint64 end = response.cutAfter < 0 ? response.body.size() : response.cutAfter;
    for (const qint64 hold : std::as_const(response.holdAt)) {
        // The comparison is strict so that a resumed response does not stop at the same place
        // again. With holds at 100 and 200 in a body of 300 bytes, the calls send 0-100, 100-200
        // and 200-300.
        if (hold > offset && hold < end) {
            socket->write(response.body.mid(offset, hold - offset));
            m_held.insert(socket, hold);
            return;
        }
    }
    socket->write(response.body.mid(offset, end - offset));
    socket->disconnectFromHost();  // after the written bytes have gone out
}

void HttpsTestServer::releaseHeld() {
    // The table is emptied first because sendFrom() enters a socket again when it reaches a
    // further hold.
    const auto held = std::exchange(m_held, {});
    for (auto it = held.begin(); it != held.end(); ++it) sendFrom(it.key(), it.value());
}

namespace {

bool runOpenssl(const QString& folder, const QStringList& args) {
    QProcess openssl;
    openssl.setWorkingDirectory(folder);
    openssl.start(QStringLiteral("openssl"), args);
    // A missing openssl command ends up here too: waitForFinished() is then false.
    return openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit &&
           openssl.exitCode() == 0;
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TestCertificates makeCertificates() {
    QTemporaryDir dir;
    const QString folder = dir.path();
    // -nodes leaves the key files unencrypted, so they can be read without a pass phrase.
    const QStringList ecKey{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    QFile extensions(dir.filePath("server.ext"));
    extensions.open(QIODevice::WriteOnly);
    extensions.write(
        "subjectAltName=IP:127.0.0.1,DNS:localhost\n"
        "basicConstraints=CA:FALSE\n"
        "extendedKeyUsage=serverAuth\n");
    extensions.close();
    // The order matters: signing in the last step needs the authority's files and the request from
    // the first two.
    const bool made =
        runOpenssl(folder, QStringList{"req", "-x509"} + ecKey +
                               QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
                                           "-subj", "/CN=Zentrova Test CA"}) &&
        runOpenssl(folder, QStringList{"req"} + ecKey +
                               QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj",
                                           "/CN=127.0.0.1"}) &&
        runOpenssl(folder, {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey",
                            "ca.key", "-CAcreateserial", "-out", "server.pem", "-days", "2",
                            "-extfile", "server.ext"});
    if (!made) return TestCertificates();
    TestCertificates certificates;
    certificates.authority = QSslCertificate(readFile(dir.filePath("ca.pem")));
    certificates.server = QSslCertificate(readFile(dir.filePath("server.pem")));
    certificates.serverKey = QSslKey(readFile(dir.filePath("server.key")), QSsl::Ec);
    return certificates;
}

}  // namespace

const TestCertificates& TestCertificates::shared() {
    // Made on first use and kept for the process, a failed attempt included.
    static const TestCertificates certificates = makeCertificates();
    return certificates;
}
