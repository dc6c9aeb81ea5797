#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>

class QTcpSocket;

// A stand-in for the adb server's device tracking on 127.0.0.1, on a port of its own: a
// "host:track-devices" request is answered with "OKAY" and the listing in hand, and every
// listing published later goes to every tracker, the way the real server pushes changes.
//
//     FakeAdbServer server;
//     ... start the tracker on server.serverPort() ...
//     server.publish("R58M123\tunauthorized\n");
//     server.publish("R58M123\tdevice\n");
class FakeAdbServer final : public QTcpServer {
    Q_OBJECT
public:
    FakeAdbServer();

    // The listing lines ("serial<TAB>state\n"), sent as one message to every tracker; new
    // trackers get the latest first.
    void publish(const QByteArray& lines);
    // Bytes as they are, to every tracker.
    void sendRaw(const QByteArray& bytes);
    // Closes every connection, as a server does that is stopped.
    void dropTrackers();

    // When not empty, requests are refused with "FAIL" and this text.
    QByteArray refusal;
    // Every request in full, as received (length prefix included).
    QList<QByteArray> requests;
    qsizetype trackerCount() const { return m_trackers.size(); }

    // A listing message: four hexadecimal digits of length, then the lines.
    static QByteArray message(const QByteArray& payload);

signals:
    void trackerCountChanged();

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void readRequest(QTcpSocket* socket);

    QByteArray m_listing;
    QList<QTcpSocket*> m_trackers;
    QHash<QTcpSocket*, QByteArray> m_pending;  // requests still arriving
};
