#include <gtest/gtest.h>

#include "adb/adb_errors.h"
#include "adb/adb_runner.h"
#include "adb/desktop_adb_client.h"
#include "fake_adb.h"
#include "fake_platform.h"
#include "wait_for.h"

using namespace std::chrono_literals;

namespace {

const QString serial = "S1";
const QString component = "com.morvell.emm/com.morvell.emm.receiver.DeviceOwnerReceiver";

// What runs: the runner under a 5 s limit (the reboot's), or the client making the agent
// Device Owner, which passes its own 30 s limit.
enum class Call { runnerFiveSeconds, clientDeviceOwner };

struct DeadlineCase {
    const char* name;
    Call call;
    std::chrono::milliseconds answerAfter;
    int runs;
    QString expected;  // "Success", or the time-out's text
};

// The child's answer, or the text of the time-out that ended the wait for it.
QString outcome(Call call, FakePlatform& platform, const QString& adbPath) {
    try {
        if (call == Call::runnerFiveSeconds) {
            return waitForTask(AdbRunner(adbPath).runOnDevice(serial, {"reboot"}, 5s)).stdOut;
        }
        auto manager = std::make_unique<AdbBinaryManager>(platform);
        manager->rememberPath(adbPath);
        DesktopAdbClient client(std::move(manager));
        const AdminResult result = waitForTask(client.setDeviceOwner(serial, component));
        return result.success ? QString("Success") : result.error.value_or("no error text");
    } catch (const AdbTimeoutException& error) {
        return error.text();
    }
}

class AdbDeadline : public ::testing::TestWithParam<DeadlineCase> {};

// How much sooner than the limit an answer "just in time" comes: the fake's delay starts only
// once its process runs, and under Wine (the Windows build's tests) a start under load alone
// can take several hundred milliseconds of the limit.
#ifdef Q_OS_WIN
constexpr std::chrono::milliseconds justInTime{500};
#else
constexpr std::chrono::milliseconds justInTime{200};
#endif

}  // namespace

TEST_P(AdbDeadline, HoldsToTheLimitNeitherEarlierNorLater) {
    FakeAdb adb;
    adb.on({"-s", serial}, {.stdOut = "Success", .delay = GetParam().answerAfter});
    FakePlatform platform;
    platform.os = OperatingSystem::linux;
    platform.useRealFileSystem = true;

    for (int run = 1; run <= GetParam().runs; ++run) {
        ASSERT_EQ(outcome(GetParam().call, platform, adb.path()), GetParam().expected)
            << "run " << run << " of " << GetParam().runs;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Limits, AdbDeadline,
    ::testing::Values(DeadlineCase{"FiveSecondsAnsweredJustInTimeTwentyTimes",
                                   Call::runnerFiveSeconds, 5s - justInTime, 20, "Success"},
                      DeadlineCase{"FiveSecondsAnsweredAt5200ms", Call::runnerFiveSeconds, 5200ms,
                                   1, "ADB command timed out after 5s: -s S1 reboot"},
                      DeadlineCase{"DeviceOwnerAnsweredJustInTime", Call::clientDeviceOwner,
                                   30s - justInTime, 1, "Success"},
                      DeadlineCase{
                          "DeviceOwnerAnsweredAt30200ms", Call::clientDeviceOwner, 30200ms, 1,
                          "ADB command timed out after 30s: -s S1 shell dpm set-device-owner "
                          "com.morvell.emm/com.morvell.emm.receiver.DeviceOwnerReceiver"}),
    [](const auto& info) { return std::string(info.param.name); });
