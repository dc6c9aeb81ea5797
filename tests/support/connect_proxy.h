#pragma once

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// A forward proxy on 127.0.0.1, as the network of a staging bench may have one: it tunnels a
// CONNECT for one authority ("host:port") to a local port and refuses every other request.
// A program given it as https_proxy reaches that host's name at the local server.
class ConnectProxy final : public QTcpServer {
public:
    ConnectProxy(QString authority, quint16 targetPort);

    // http://127.0.0.1:<port>, the value for https_proxy.
    QUrl url() const;

    // The authority of every CONNECT asked for, tunnelled or not, in order.
    QStringList requestedAuthorities;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void readRequest(QTcpSocket* client);
    void tunnel(QTcpSocket* client, const QByteArray& alreadyRead);

    QString m_authority;
    quint16 m_targetPort;
    QHash<QTcpSocket*, QByteArray> m_heads;
};
