// Following the adb server's device list: a fake server pushes listings, a fake adb starts it.
#include "adb/device_tracker.h"

#include <gtest/gtest.h>

#include <functional>

#include "fake_adb.h"
#include "fake_adb_server.h"
#include "fake_platform.h"
#include "wait_for.h"

using namespace std::chrono_literals;

namespace {

// Joins a fake adb, which answers start-server, with a fake server that the tracker connects to.
// What the tracker reports gathers in listings and reasons, in order of arrival, and the tests
// wait on these two lists.
class DeviceTrackerTest : public ::testing::Test {
protected:
    // Without a listening server every test would wait in vain, so this stops it at once. The
    // check stands here because a fatal assertion cannot be used in a constructor.
    void SetUp() override { ASSERT_TRUE(server.isListening()); }

    // A tracker that records every listing ("serial status" lines) and why it ended. A server
    // must have been followed for `steady` to be started again.
    std::unique_ptr<DeviceTracker> track(quint16 port, std::chrono::milliseconds steady = 10s) {
        auto tracker = std::make_unique<DeviceTracker>(AdbRunner(adb.path()), port, steady);
        // Both signals are connected before start() is called, so that not even the first listing
        // or an immediate failure can be missed.
        QObject::connect(tracker.get(), &DeviceTracker::devicesChanged,
                         [this](const QList<Device>& devices) {
                             QStringList lines;
                             for (const Device& device : devices) {
                                 lines.append(device.serial + ' ' + statusLabel(device.status));
                             }
                             listings.append(lines);
                         });
        QObject::connect(tracker.get(), &DeviceTracker::lost,
                         [this](const QString& reason) { reasons.append(reason); });
        tracker->start();
        return tracker;
    }
    std::unique_ptr<DeviceTracker> track(std::chrono::milliseconds steady = 10s) {
        return track(server.serverPort(), steady);
    }

    // Waits for at least this many listings, counted from the start of the test and not from the
    // call. A test that wants the next one has to raise the number.
    bool waitForListings(qsizetype count) {
        return waitUntil([&] { return listings.size() >= count; });
    }
    bool waitForEnd() {
        return waitUntil([&] { return !reasons.isEmpty(); });
    }

    FakeAdb adb;
    FakeAdbServer server;
    QList<QStringList> listings;
    QStringList reasons;
};

TEST_F(DeviceTrackerTest, StartsTheServerAsksToTrackAndFollowsEveryPushedListing) {
    // Published before anyone tracks: the fake server keeps the listing and sends it to a tracker
    // when it connects, which makes it listing number 1.
    server.publish("R58M\tunauthorized\n");
    const auto tracker = track();
    ASSERT_TRUE(waitForListings(1));
    server.publish("R58M\tdevice\n");
    server.publish("R58M\tdevice\nZX1\toffline\n");
    // An empty listing means that the last device is gone. It must be reported as an empty list,
    // not swallowed.
    server.publish("");
    ASSERT_TRUE(waitForListings(4));

    EXPECT_EQ(
        listings,
        (QList<QStringList>{
            {"R58M Unauthorized"}, {"R58M Connected"}, {"R58M Connected", "ZX1 Offline"}, {}}));
    EXPECT_EQ(adb.invocations(), QList<QStringList>{{"start-server"}});
    // A request starts with its length as four hexadecimal digits: "host:track-devices" has 18
    // characters, which is 0012.
    EXPECT_EQ(server.requests, QList<QByteArray>{"0012host:track-devices"});
    EXPECT_TRUE(reasons.isEmpty()) << reasons.join('\n').toStdString();
}

// An unplug and a replug can reach us in one read: both must be seen, in order.
TEST_F(DeviceTrackerTest, ChangesThatArriveTogetherAreEachSeen) {
    server.publish("R58M\tdevice\n");
    const auto tracker = track();
    ASSERT_TRUE(waitForListings(1));
    // Two complete messages go out in one write. A tracker that handled one message per read, or
    // kept just the newest, would miss the empty listing in the middle.
    server.sendRaw(FakeAdbServer::message("") + FakeAdbServer::message("R58M\tdevice\n"));
    ASSERT_TRUE(waitForListings(3));
    EXPECT_EQ(listings, (QList<QStringList>{{"R58M Connected"}, {}, {"R58M Connected"}}));
}

// Another program's `adb kill-server` ends the tracking; a server that worked is started again.
TEST_F(DeviceTrackerTest, StartsTheServerAgainWhenTheOneItFollowedWentAway) {
    server.publish("R58M\tdevice\n");
    // With a required time of 0 ms the server counts as having worked as soon as it was followed.
    // With the default of 10 s this quick drop would end the tracking instead.
    const auto tracker = track(0ms);
    ASSERT_TRUE(waitForListings(1));
    server.dropTrackers();
    // The second listing repeats the first. It comes from the new connection, so its arrival shows
    // that the tracker is following again.
    ASSERT_TRUE(waitForListings(2));

    EXPECT_EQ(adb.invocations(), (QList<QStringList>{{"start-server"}, {"start-server"}}));
    EXPECT_EQ(server.requests.size(), 2);
    EXPECT_TRUE(reasons.isEmpty()) << reasons.join('\n').toStdString();
    // A further change has to arrive too, which proves that the new connection is live and did not
    // just deliver its first listing.
    server.publish("");
    ASSERT_TRUE(waitForListings(3));
    EXPECT_EQ(listings.last(), QStringList());
}

TEST_F(DeviceTrackerTest, StopsFollowingWhenAsked) {
    const auto tracker = track();
    // Nothing was published, yet one listing arrives: a new tracker is told the current state even
    // when that is empty.
    ASSERT_TRUE(waitForListings(1));
    tracker->stop();
    // Waiting until the server has lost its tracker makes sure that the listing published next has
    // nobody to go to.
    ASSERT_TRUE(waitUntil([&] { return server.trackerCount() == 0; }));
    server.publish("R58M\tdevice\n");
    // Nothing is expected: a short look for a stray listing.
    EXPECT_TRUE(holdsFor([&] { return listings.size() == 1 && reasons.isEmpty(); }, 200ms))
        << listings.size() << " listings; " << reasons.join('\n').toStdString();
}

struct EndCase {
    const char* name;
    // Runs before the tracker is created, so the fault is already in place when it starts.
    std::function<void(FakeAdb&, FakeAdbServer&)> arrange;
    QString reason;
    qsizetype listings = 0;  // seen before the end
};

class TrackingEnds : public DeviceTrackerTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(TrackingEnds, WithItsReason) {
    GetParam().arrange(adb, server);
    const auto tracker = track();
    ASSERT_TRUE(waitForEnd());
    // Comparing the whole list also checks that the end is reported once and not repeated.
    EXPECT_EQ(reasons, QStringList{GetParam().reason});
    EXPECT_EQ(listings.size(), GetParam().listings);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, TrackingEnds,
    ::testing::Values(
        EndCase{"ServerDoesNotStart",
                [](FakeAdb& adb, FakeAdbServer&) {
                    // The error has two lines, but the expected reason quotes just the first,
                    // which keeps it to a single line.
                    adb.on({"start-server"},
                           {.exitCode = 1,
                            .stdErr = "* daemon not running; starting now at tcp:5037\n"
                                      "could not read ok from ADB Server\n"});
                },
                QStringLiteral("The ADB server did not start: * daemon not running; starting "
                               "now at tcp:5037")},
        EndCase{"ServerRefuses",
                [](FakeAdb&, FakeAdbServer& server) { server.refusal = "unknown host service"; },
                QStringLiteral("The ADB server refused to track devices: unknown host service")},
        // Started again, it would only go away again.
        EndCase{"ServerGoesAwayAtOnce",
                [](FakeAdb&, FakeAdbServer& server) {
                    // Drops the tracker as soon as it has connected. One listing still gets
                    // through, but the server was followed for far less than the 10 s needed for a
                    // new start, so the tracking ends.
                    QObject::connect(&server, &FakeAdbServer::trackerCountChanged, &server,
                                     [&server] { server.dropTrackers(); });
                },
                QStringLiteral("The ADB server closed the device tracking"), 1},
        EndCase{"ServerSendsNoListing",
                [](FakeAdb&, FakeAdbServer& server) {
                    // A message must begin with four hexadecimal digits for its length, and "zzzz"
                    // is not a number, so the tracker cannot tell where the message ends. The
                    // listing sent on connecting came before it and still counts.
                    QObject::connect(&server, &FakeAdbServer::trackerCountChanged, &server,
                                     [&server] { server.sendRaw("zzzz"); });
                },
                QStringLiteral("The ADB server's device list could not be read"), 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceTrackerTest, EndsWhenNoServerListensOnThePort) {
    // The port is noted while the server still listens; once it is closed, this number leads to a
    // port where nobody answers. The fake adb still reports a successful start, so the failure
    // comes from connecting.
    const quint16 closedPort = server.serverPort();
    server.close();
    const auto tracker = track(closedPort);
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(reasons, QStringList{QStringLiteral("Cannot reach the ADB server on port %1: "
                                                  "Connection refused")
                                       .arg(closedPort)});
}

struct PortCase {
    const char* name;
    // No value means that the variable is not set at all, so the test leaves it out of the
    // environment.
    std::optional<QString> variable;
    quint16 port;
};

class ServerPort : public ::testing::TestWithParam<PortCase> {};

TEST_P(ServerPort, IsTheOneAdbUses) {
    FakePlatform platform;
    if (GetParam().variable) {
        platform.environment.insert(QStringLiteral("ANDROID_ADB_SERVER_PORT"),
                                    *GetParam().variable);
    }
    EXPECT_EQ(DeviceTracker::serverPortOf(platform), GetParam().port);
}

// Text that is no number, zero, and numbers beyond 65535 fall back to 5037, the usual port of the
// adb server. TooLarge guards against silent wrapping: 70000 forced into 16 bits would become
// 4464.
INSTANTIATE_TEST_SUITE_P(Environment, ServerPort,
                         ::testing::Values(PortCase{"Unset", std::nullopt, 5037},
                                           PortCase{"Set", QStringLiteral("15037"), 15037},
                                           PortCase{"NotANumber", QStringLiteral("adb"), 5037},
                                           PortCase{"Zero", QStringLiteral("0"), 5037},
                                           PortCase{"TooLarge", QStringLiteral("70000"), 5037}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
