// The services root on its own, as the command line builds it: no window session, no cell of
// the window's.
#include "state/app_services.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <chrono>

#include "adb/device_tracker.h"
#include "agent_manifest.h"
#include "apk_archive_writer.h"
#include "fake_adb.h"
#include "fake_adb_server.h"
#include "fake_platform.h"
#include "record_file.h"
#include "wait_for.h"

using namespace std::chrono_literals;

namespace {

// A root on a Linux machine whose only ADB is a fake one on the search path.
class AppServicesTest : public ::testing::Test {
protected:
    AppServicesTest() {
        platform.findAdbOnSearchPath(adb.path(), support.path());
        const AppServices::UpdateCheck countingCheck =
            [this]() -> QCoro::Task<std::optional<UpdateInfo>> {
            ++updateChecks;
            co_return std::nullopt;
        };
        services = std::make_unique<AppServices>(
            platform, support.path(), QUrl("https://127.0.0.1:9/repository"), countingCheck);
    }

    QTemporaryDir support;
    FakeAdb adb;
    FakeAdbServer server;
    FakePlatform platform;
    int updateChecks = 0;
    std::unique_ptr<AppServices> services;
};

}  // namespace

TEST_F(AppServicesTest, BuildingComputesNothing) {
    EXPECT_FALSE(services->servicesCell.isCreated());
    EXPECT_FALSE(services->adbBinaryManagerCell.isCreated());
    QCoreApplication::processEvents();
    EXPECT_EQ(updateChecks, 0);
    EXPECT_TRUE(platform.programRuns.isEmpty());
    EXPECT_TRUE(adb.invocations().isEmpty());
}

// Several devices at once: each controller runs its own device on the one services graph, and
// each finished run leaves its own row.
TEST_F(AppServicesTest, ControllersMadeForSeveralDevicesShareTheOneServiceGraph) {
    QDir(support.path()).mkpath("apk");
    writeApk(support.filePath("apk/ZENTROVA.apk"),
             {{"AndroidManifest.xml",
               agentManifest("com.morvell.emm", "com.morvell.emm.receiver.DeviceOwnerReceiver")}});
    const QStringList serials{"R58M123", "emulator-5554"};
    for (const QString& serial : serials) {
        const QStringList onDevice{"-s", serial};
        adb.on(onDevice + QStringList{"shell", "dpm", "list-owners"}, {.stdOut = "no owners"});
        adb.on(onDevice + QStringList{"install"}, {.stdOut = "Success", .delay = 300ms});
        adb.on(onDevice + QStringList{"shell", "pm", "path"}, {.stdOut = "package:/data/app/x"});
        adb.on(onDevice + QStringList{"shell", "dpm", "set-device-owner"}, {.stdOut = "Success"});
    }

    const auto first = services->makeAutoProvisionController();
    const auto second = services->makeAutoProvisionController();
    auto both = [](QCoro::Task<> a, QCoro::Task<> b) -> QCoro::Task<> {
        co_await a;
        co_await b;
    };
    QCoro::waitFor(both(first->start(serials[0]), second->start(serials[1])));

    EXPECT_EQ(first->state().step, AutoProvisionStep::success);
    EXPECT_EQ(second->state().step, AutoProvisionStep::success);
    EXPECT_EQ(first->state().serial, serials[0]);
    EXPECT_EQ(second->state().serial, serials[1]);
    EXPECT_EQ(platform.programRuns.count(QStringList{"which", "adb"}), 1)
        << "ADB was searched for once";
    const auto record = RecordFile::readIn(support.path());
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->rows.size(), 2);
}

// Station mode's follower: one per process, started through the ADB it was first given, on the
// server port the environment names.
TEST_F(AppServicesTest, TheDeviceTrackerIsOneAndFollowsTheServerTheEnvironmentNames) {
    ASSERT_TRUE(server.isListening());
    platform.environment.insert("ANDROID_ADB_SERVER_PORT", QString::number(server.serverPort()));
    server.publish("R58M123\tdevice\n");

    DeviceTracker& tracker = services->deviceTracker(adb.path());
    EXPECT_EQ(&services->deviceTracker("/elsewhere/adb"), &tracker);
    QList<QStringList> listings;
    QObject::connect(&tracker, &DeviceTracker::devicesChanged, [&](const QList<Device>& devices) {
        QStringList serials;
        for (const Device& device : devices) serials.append(device.serial);
        listings.append(serials);
    });
    tracker.start();
    ASSERT_TRUE(
        waitUntil(&tracker, &DeviceTracker::devicesChanged, [&] { return !listings.isEmpty(); }));
    tracker.stop();

    EXPECT_EQ(listings.first(), QStringList{"R58M123"});
    EXPECT_EQ(adb.invocations(), QList<QStringList>{{"start-server"}});
}
