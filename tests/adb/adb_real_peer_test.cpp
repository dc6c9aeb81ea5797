#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "adb/desktop_adb_client.h"
#include "adb/device_tracker.h"
#include "core/system_platform.h"
#include "wait_for.h"

using namespace std::chrono_literals;

namespace {

const QString debianAdb = "/usr/bin/adb";

quint16 freeLocalPort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    return probe.serverPort();
}

// Whether a connection to the port succeeds within `limit`.
bool serverAnswers(QTcpSocket* socket, quint16 port,
                   std::chrono::milliseconds limit = testDeadline) {
    socket->connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    waitUntil(
        socket, &QAbstractSocket::stateChanged,
        [socket] {
            return socket->state() == QAbstractSocket::ConnectedState ||
                   socket->state() == QAbstractSocket::UnconnectedState;
        },
        limit);
    return socket->state() == QAbstractSocket::ConnectedState;
}

// Whether the peer closes the connection.
bool serverHangsUp(QTcpSocket* socket) {
    return waitUntil(socket, &QAbstractSocket::stateChanged,
                     [socket] { return socket->state() == QAbstractSocket::UnconnectedState; });
}

// Sets an environment variable for the lifetime of the object, then restores what was there.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QByteArray& value)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_previous(qgetenv(name)) {
        qputenv(name, value);
    }
    ~ScopedVariable() {
        if (m_wasSet) {
            qputenv(m_name, m_previous);
        } else {
            qunsetenv(m_name);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
    bool m_wasSet;
    QByteArray m_previous;
};

// Debian's adb on a private server port, so a server of the machine is neither used nor
// disturbed; the client finds adb the way the program does. Its keys (under HOME) and its
// server log (under TMPDIR) go to a folder of the test's own.
class RealAdbPeer : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QFileInfo(debianAdb).isExecutable()) GTEST_SKIP() << "needs the Debian package adb";
        ASSERT_TRUE(home.isValid());
        port = freeLocalPort();
        ASSERT_NE(port, 0);
        environment.push_back(std::make_unique<ScopedVariable>("HOME", home.path().toUtf8()));
        environment.push_back(std::make_unique<ScopedVariable>("TMPDIR", home.path().toUtf8()));
        environment.push_back(
            std::make_unique<ScopedVariable>("ANDROID_ADB_SERVER_PORT", QByteArray::number(port)));
        client = std::make_unique<DesktopAdbClient>(std::make_unique<AdbBinaryManager>(platform));
    }
    void TearDown() override {
        if (port == 0) return;
        QProcess::execute(debianAdb, {"-P", QString::number(port), "kill-server"});
        environment.clear();
    }

    QTemporaryDir home;
    std::vector<std::unique_ptr<ScopedVariable>> environment;
    quint16 port = 0;
    SystemPlatform platform;
    std::unique_ptr<DesktopAdbClient> client;
};

}  // namespace

TEST_F(RealAdbPeer, ListingStartsTheServerAndCompletesWhileTheServerRuns) {
    QTcpSocket before;
    ASSERT_FALSE(serverAnswers(&before, port, 1s)) << "a server already uses the port";

    // The server that `adb devices` starts outlives the command; the listing must not wait
    // for it.
    EXPECT_TRUE(waitForTask(client->getDevices()).isEmpty());

    QTcpSocket after;
    EXPECT_TRUE(serverAnswers(&after, port));
}

TEST_F(RealAdbPeer, ResetConnectionStopsAndStartsTheServer) {
    waitForTask(client->getDevices());
    QTcpSocket toOldServer;
    ASSERT_TRUE(serverAnswers(&toOldServer, port));

    waitForTask(client->resetConnection());

    EXPECT_TRUE(serverHangsUp(&toOldServer)) << "the old server is still running";
    QTcpSocket toNewServer;
    EXPECT_TRUE(serverAnswers(&toNewServer, port));
}

// The real server answers the tracking request and pushes its (empty) list; after another
// program's kill-server the tracker starts it again and follows the new one.
TEST_F(RealAdbPeer, TrackerFollowsTheServerAndStartsItAgainAfterKillServer) {
    DeviceTracker tracker(AdbRunner(debianAdb), port, 0ms);
    QList<QList<Device>> listings;
    QStringList reasons;
    QObject::connect(&tracker, &DeviceTracker::devicesChanged,
                     [&](const QList<Device>& devices) { listings.append(devices); });
    QObject::connect(&tracker, &DeviceTracker::lost,
                     [&](const QString& reason) { reasons.append(reason); });
    tracker.start();
    ASSERT_TRUE(waitUntil([&] { return !listings.isEmpty() || !reasons.isEmpty(); }));
    ASSERT_EQ(reasons, QStringList());
    EXPECT_TRUE(listings.first().isEmpty());

    QProcess::execute(debianAdb, {"-P", QString::number(port), "kill-server"});
    ASSERT_TRUE(waitUntil([&] { return listings.size() >= 2 || !reasons.isEmpty(); }));
    EXPECT_EQ(reasons, QStringList());
    QTcpSocket toNewServer;
    EXPECT_TRUE(serverAnswers(&toNewServer, port));
}
