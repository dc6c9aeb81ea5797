// zentrova_provision against Debian's adb on a private server port, so that a server of the
// machine is neither used nor disturbed: the program finds adb on the search path, the server it
// starts keeps its keys and log in the program's own folders.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>

#include "provision_program.h"

using namespace std::chrono_literals;

namespace {

const QString debianAdb = QStringLiteral("/usr/bin/adb");

quint16 freeLocalPort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    return probe.serverPort();
}

class RealAdbProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QFileInfo(debianAdb).isExecutable()) GTEST_SKIP() << "needs the Debian package adb";
        port = freeLocalPort();
        ASSERT_NE(port, 0);
        program.environment.insert(QStringLiteral("ANDROID_ADB_SERVER_PORT"),
                                   QString::number(port));
    }
    void TearDown() override {
        if (port != 0) QProcess::execute(debianAdb, {"-P", QString::number(port), "kill-server"});
    }

    quint16 port = 0;
    ProvisionProgram program{QStringLiteral(ZENTROVA_BUNDLE_DIR "/zentrova_provision")};
};

TEST_F(RealAdbProgram, DevicesAsJsonListsWhatTheServerReports) {
    ASSERT_TRUE(program.run({"devices", "--json"}, 60s)) << program.err().toStdString();
    EXPECT_EQ(program.exitCode(), 0) << program.err().toStdString();
    EXPECT_EQ(program.out(), "[]\n");
    EXPECT_EQ(program.errLines(), QStringList{"0 devices found"});
}

// The real server answers the tracking request and pushes its list; Ctrl-C ends the station.
TEST_F(RealAdbProgram, WatchFollowsTheServerUntilCtrlC) {
    program.start({"watch", "--json"});
    ASSERT_TRUE(waitUntil([&] { return program.err().contains("Watching for devices."); }, 60s))
        << program.err().toStdString();
    program.pressCtrlC();
    ASSERT_TRUE(program.waitForExit());
    EXPECT_EQ(program.exitCode(), 0) << program.err().toStdString();
    EXPECT_EQ(program.errLines().last(), "Station stopped: 0 provisioned, 0 failed");
    EXPECT_TRUE(program.out().isEmpty());
}

// adb refuses to run at all with a server port it cannot use; its reason, not "ADB not found",
// is what the technician must read.
TEST_F(RealAdbProgram, AServerPortAdbRefusesEndsWithThreeAndAdbsOwnWords) {
    for (const char* refused : {"0", "99999"}) {
        QProcess adb;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ANDROID_ADB_SERVER_PORT"), refused);
        adb.setProcessEnvironment(environment);
        adb.start(debianAdb, {"version"});
        ASSERT_TRUE(adb.waitForFinished(30'000));
        ASSERT_NE(adb.exitCode(), 0);
        const QString adbSays = QString::fromLocal8Bit(adb.readAllStandardError()).trimmed();
        ASSERT_FALSE(adbSays.isEmpty());

        ProvisionProgram attempt{QStringLiteral(ZENTROVA_BUNDLE_DIR "/zentrova_provision")};
        attempt.environment.insert(QStringLiteral("ANDROID_ADB_SERVER_PORT"), refused);
        ASSERT_TRUE(attempt.run({"devices"}));
        EXPECT_EQ(attempt.exitCode(), 3) << refused;
        EXPECT_EQ(attempt.errLines(), QStringList{adbSays}) << refused;
    }
}

}  // namespace
