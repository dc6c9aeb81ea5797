/*
 * Accepts connections on a loopback port and takes each through two stages: readRequest gathers
 * bytes up to the blank line that ends the head, then either answers 403 and closes or hands the
 * socket to tunnel, which copies bytes both ways. Signals drive all of it, so the proxy's thread
 * must run an event loop.
 */
#include "connect_proxy.h"

#include <QTcpSocket>

ConnectProxy::ConnectProxy(QString authority, quint16 targetPort)
    : m_authority(std::move(authority)), m_targetPort(targetPort) {
    // Port 0 lets the system pick a free port, which url() reads back through serverPort().
    listen(QHostAddress::LocalHost, 0);
}

QUrl ConnectProxy::url() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(serverPort()));
}

void ConnectProxy::incomingConnection(qintptr descriptor) {
    auto* client = new QTcpSocket(this);
    client->setSocketDescriptor(descriptor);
    connect(client, &QTcpSocket::readyRead, this, [this, client] { readRequest(client); });
    connect(client, &QTcpSocket::disconnected, this, [this, client] {
        // The key goes before the socket does, or a later socket at the same address would inherit
        // its bytes.
        m_heads.remove(client);
        client->deleteLater();
    });
}

void ConnectProxy::readRequest(QTcpSocket* client) {
    QByteArray& head = m_heads[client];
    head += client->readAll();
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0) return;
    // "CONNECT host:port HTTP/1.1"
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    // Copied before the remove below, which destroys the entry `head` refers to.
    const QByteArray rest = head.mid(end + 4);
    m_heads.remove(client);
    // Later bytes belong to the tunnel and must not be gathered as another head.
    disconnect(client, &QTcpSocket::readyRead, this, nullptr);
    const QString authority = QString::fromLatin1(requestLine.value(1));
    if (requestLine.value(0) == "CONNECT") requestedAuthorities.append(authority);
    if (requestLine.value(0) != "CONNECT" || authority != m_authority) {
        client->write("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
        client->disconnectFromHost();
        return;
    }
    tunnel(client, rest);
}

void ConnectProxy::tunnel(QTcpSocket* client, const QByteArray& alreadyRead) {
    auto* upstream = new QTcpSocket(client);
    connect(upstream, &QTcpSocket::connected, client, [client, upstream, alreadyRead] {
        client->write("HTTP/1.1 200 Connection established\r\n\r\n");
        if (!alreadyRead.isEmpty()) upstream->write(alreadyRead);
        connect(client, &QTcpSocket::readyRead, upstream,
                [client, upstream] { upstream->write(client->readAll()); });
        connect(upstream, &QTcpSocket::readyRead, client,
                [client, upstream] { client->write(upstream->readAll()); });
        // Bytes that came while the tunnel was being opened.
        if (client->bytesAvailable() > 0) upstream->write(client->readAll());
    });
    connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
    // Covers a failed connect too: the client is then closed without ever seeing the 200.
    connect(upstream, &QTcpSocket::errorOccurred, client, &QTcpSocket::disconnectFromHost);
    connect(client, &QTcpSocket::disconnected, upstream, &QTcpSocket::disconnectFromHost);
    upstream->connectToHost(QHostAddress::LocalHost, m_targetPort);
}
