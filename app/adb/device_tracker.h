#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <chrono>

#include "adb/adb_runner.h"
#include "adb/device.h"

class Platform;

// Follows the adb server's list of devices as the server pushes every change of it
// ("host:track-devices" on the server's own socket), never asking again on a timer. It starts
// the server first (`adb start-server`), and again when a server it had followed for a while went
// away (another program ran `adb kill-server`); a server that cannot be started or reached,
// refuses, or goes away at once ends the following.
class DeviceTracker final : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 defaultServerPort = 5037;
    // For the connection to the local server, once it has started.
    static constexpr std::chrono::milliseconds connectTimeout{std::chrono::seconds(10)};
    // How long a server must have been followed to be started again when it goes away: one
    // that fails at once would be started again and again.
    static constexpr std::chrono::milliseconds steadyFollowing{std::chrono::seconds(1)};

    DeviceTracker(AdbRunner runner, quint16 serverPort,
                  std::chrono::milliseconds steady = steadyFollowing, QObject* parent = nullptr);
    ~DeviceTracker() override;

    // The port adb itself uses: ANDROID_ADB_SERVER_PORT when it names one, else 5037.
    static quint16 serverPortOf(const Platform& platform);

    // Begins following; the first listing comes as soon as the server answers.
    void start();
    // Stops following; nothing is emitted any more.
    void stop();

signals:
    // The whole list, at every change, in the order the server sent them.
    void devicesChanged(const QList<Device>& devices);
    // The server followed for a while went away: it is started and followed again.
    void restarting();
    // Following has ended for good, with the reason.
    void lost(const QString& reason);

private:
    QCoro::Task<> follow();
    QCoro::Task<bool> connectToServer();
    void readArrived();
    void serverWentAway();
    void end(const QString& reason);

    AdbRunner m_runner;
    quint16 m_serverPort;
    std::chrono::milliseconds m_steady;
    QTcpSocket m_socket;
    QByteArray m_received;
    bool m_accepted = false;
    QElapsedTimer m_followed;  // since the server accepted
    bool m_stopped = false;
};
