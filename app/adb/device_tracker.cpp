/*
 * Follows the local adb server over one socket as a small state machine. start() launches
 * follow(), which runs the start command, connects and writes the tracking request; after that the
 * socket's signals drive everything. readArrived() first settles the server's answer and then
 * emits the complete listings, while serverWentAway() chooses between another follow() and the
 * end. stop() and end() set m_stopped and start() clears it; the coroutines test it after each
 * wait, because a tracker may be stopped or deleted meanwhile.
 */
#include "adb/device_tracker.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QPointer>

#include "adb/tracked_listings.h"
#include "core/app_error.h"
#include "core/condition_wait.h"
#include "core/diagnostic_log.h"
#include "core/platform.h"

using namespace Qt::StringLiterals;

namespace {

const QByteArray trackDevices = "host:track-devices";

// The service name goes out behind its length as four hexadecimal digits: "host:track-devices" has
// 18 bytes, 0x12, so the request is "0012host:track-devices".
QByteArray request(const QByteArray& service) {
    return QByteArray::number(service.size(), 16).rightJustified(4, '0') + service;
}

// Trimming comes first so that leading blank lines do not give an empty reason: "\ncannot
// bind\nmore" gives "cannot bind".
QString firstLine(const QString& text) { return text.trimmed().section(u'\n', 0, 0).trimmed(); }

}  // namespace

DeviceTracker::DeviceTracker(AdbRunner runner, quint16 serverPort, std::chrono::milliseconds steady,
                             QObject* parent)
    : QObject(parent), m_runner(std::move(runner)), m_serverPort(serverPort), m_steady(steady) {
    connect(&m_socket, &QTcpSocket::readyRead, this, &DeviceTracker::readArrived);
    connect(&m_socket, &QTcpSocket::disconnected, this, &DeviceTracker::serverWentAway);
}

DeviceTracker::~DeviceTracker() {
    // The socket goes after this object's own parts: it must not call back into them.
    m_socket.disconnect(this);
}

quint16 DeviceTracker::serverPortOf(const Platform& platform) {
    const auto text = platform.environmentVariable(u"ANDROID_ADB_SERVER_PORT"_s);
    bool isNumber = false;
    const uint port = text ? text->trimmed().toUInt(&isNumber) : 0;
    // An unset variable leaves isNumber false, as does text that is no number. "70000" does read
    // as a number but fails the upper bound, so it too gives the default port.
    return isNumber && port > 0 && port <= 65535 ? quint16(port) : defaultServerPort;
}

void DeviceTracker::start() {
    m_stopped = false;
    follow();  // not awaited: it reports through the signals
}

void DeviceTracker::stop() {
    // The flag is set before abort(), which can emit disconnected at once; serverWentAway() must
    // then see a wanted stop and not a lost server.
    m_stopped = true;
    m_socket.abort();
}

QCoro::Task<> DeviceTracker::follow() {
    const QPointer<DeviceTracker> alive(this);
    try {
        const QStringList startServer{u"start-server"_s};
        const ProcessOutput started = co_await m_runner.run(startServer);
        // The pointer is tested before the flag: reading m_stopped of a deleted tracker would be
        // undefined.
        if (!alive || m_stopped) co_return;
        if (started.exitCode != 0) {
            end(u"The ADB server did not start: "_s + firstLine(started.stdErr + started.stdOut));
            co_return;
        }
    } catch (const std::exception& error) {
        if (alive && !m_stopped) end(u"The ADB server did not start: "_s + errorText(error));
        co_return;
    }
    // A false result needs no report here, as connectToServer() has already ended the following
    // with its reason.
    if (!co_await connectToServer() || !alive || m_stopped) co_return;
    // Bytes left from an earlier connection would be read as the start of this server's answer.
    m_received.clear();
    m_accepted = false;
    m_socket.write(request(trackDevices));
}

QCoro::Task<bool> DeviceTracker::connectToServer() {
    const QPointer<DeviceTracker> alive(this);
    QTcpSocket* socket = &m_socket;
    socket->abort();
    socket->connectToHost(QHostAddress(QHostAddress::LocalHost), m_serverPort);
    // Either state ends the wait, so a refused connection is reported at once and not after the
    // whole timeout. `settled` is false only when the time ran out.
    const bool settled = co_await waitForCondition(
        socket, &QAbstractSocket::stateChanged,
        [socket] {
            return socket->state() == QAbstractSocket::ConnectedState ||
                   socket->state() == QAbstractSocket::UnconnectedState;
        },
        QDeadlineTimer(connectTimeout, Qt::PreciseTimer));
    if (!alive || m_stopped) co_return false;
    if (!settled || socket->state() != QAbstractSocket::ConnectedState) {
        end(u"Cannot reach the ADB server on port %1: %2"_s.arg(m_serverPort)
                .arg(settled ? socket->errorString() : u"no answer"_s));
        co_return false;
    }
    co_return true;
}

void DeviceTracker::readArrived() {
    // A read may stop inside the answer or inside a listing, so bytes gather here and only fully
    // parsed ones are removed.
    m_received += m_socket.readAll();
    if (!m_accepted) {
        const TrackingAnswer answer = readTrackingAnswer(m_received);
        switch (answer.kind) {
            case TrackingAnswer::Kind::incomplete:
                return;
            case TrackingAnswer::Kind::refused:
                end(u"The ADB server refused to track devices: "_s + answer.reason);
                return;
            case TrackingAnswer::Kind::malformed:
                end(u"The ADB server's answer could not be read"_s);
                return;
            case TrackingAnswer::Kind::accepted:
                m_accepted = true;
                m_followed.start();
                // Only the answer is taken off; listings that came in the same read stay and are
                // parsed just below.
                m_received.remove(0, answer.consumed);
        }
    }
    const TrackedListings arrived = parseTrackedListings(m_received);
    m_received.remove(0, arrived.consumed);
    const QPointer<DeviceTracker> alive(this);
    for (const QList<Device>& devices : arrived.listings) {
        emit devicesChanged(devices);
        if (!alive || m_stopped) return;  // a receiver may stop, or delete, the tracker
    }
    // Listings that were complete before the unreadable part have been emitted by now.
    if (arrived.malformed) end(u"The ADB server's device list could not be read"_s);
}

void DeviceTracker::serverWentAway() {
    if (m_stopped) return;
    // m_accepted is tested first because the timer counts only from an acceptance. With the
    // default of 1000 ms, a server lost after 400 ms ends the following and one lost after 5000 ms
    // is started again.
    if (!m_accepted || std::chrono::milliseconds(m_followed.elapsed()) < m_steady) {
        end(u"The ADB server closed the device tracking"_s);
        return;
    }
    DiagnosticLog::write(u"DeviceTracker: the ADB server went away; starting it again"_s);
    m_accepted = false;
    emit restarting();
    follow();
}

// The flag again precedes abort(), to keep serverWentAway() quiet. lost is emitted last because a
// receiver may delete the tracker, and no member is touched after it.
void DeviceTracker::end(const QString& reason) {
    m_stopped = true;
    m_socket.abort();
    DiagnosticLog::write(u"DeviceTracker: "_s + reason);
    emit lost(reason);
}
