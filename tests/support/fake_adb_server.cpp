/*
 * Requests arrive in pieces, so bytes gather per socket until the announced length is in; the
 * whole request is then recorded and answered. A socket answered with OKAY joins the trackers,
 * which later listings are written to, and leaves them again on disconnect.
 */
#include "fake_adb_server.h"

#include <QTcpSocket>

FakeAdbServer::FakeAdbServer() { listen(QHostAddress::LocalHost, 0); }

QByteArray FakeAdbServer::message(const QByteArray& payload) {
    // A 15-byte listing such as "R58M123\tdevice\n" gets the prefix "000f", an empty one "0000".
    return QByteArray::number(payload.size(), 16).rightJustified(4, '0') + payload;
}

void FakeAdbServer::publish(const QByteArray& lines) {
    m_listing = lines;
    sendRaw(message(lines));
}

void FakeAdbServer::sendRaw(const QByteArray& bytes) {
    for (QTcpSocket* tracker : std::as_const(m_trackers)) tracker->write(bytes);
}

void FakeAdbServer::dropTrackers() {
    // A copy, because disconnecting can run the disconnected handler at once, and that removes the
    // socket from m_trackers.
    const QList<QTcpSocket*> trackers = m_trackers;
    for (QTcpSocket* tracker : trackers) tracker->disconnectFromHost();
}

void FakeAdbServer::incomingConnection(qintptr descriptor) {
    auto* socket = new QTcpSocket(this);
    socket->setSocketDescriptor(descriptor);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        QByteArray& request = m_pending[socket];
        request += socket->readAll();
        // Four digits of length, then the service name.
        if (request.size() < 4 || request.size() < 4 + request.left(4).toInt(nullptr, 16)) return;
        // take() ends the life of `request`, which refers into the hash, so nothing may use it
        // after this.
        requests.append(m_pending.take(socket));
        readRequest(socket);
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        m_pending.remove(socket);
        if (m_trackers.removeOne(socket)) emit trackerCountChanged();
        socket->deleteLater();
    });
}

void FakeAdbServer::readRequest(QTcpSocket* socket) {
    if (!refusal.isEmpty()) {
        socket->write("FAIL" + message(refusal));
        socket->disconnectFromHost();
        return;
    }
    socket->write("OKAY" + message(m_listing));
    m_trackers.append(socket);
    emit trackerCountChanged();
}
