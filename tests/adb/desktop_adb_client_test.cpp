/*
 * Drives DesktopAdbClient against a scripted adb program, or against a machine that has none, and
 * checks both the exact command lines it runs and how it judges exit code, standard output and
 * standard error. A test scripts its replies with adb.on first, then waits for the client's
 * coroutine through waitForTask, and last reads the recorded invocations, the result or the
 * captured log. The way of failing differs by operation: a listing with a nonzero exit code comes
 * back empty, resetConnection logs and swallows its errors, and rebootDevice ignores a command
 * that fails, hangs or cannot start, yet still reports that no ADB was found.
 */
#include "adb/desktop_adb_client.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <functional>

#include "adb/adb_errors.h"
#include "fake_adb.h"
#include "fake_platform.h"
#include "memory_log_sink.h"
#include "wait_for.h"

using namespace std::chrono_literals;

namespace {

// Expected command lines repeat this value after "-s", which is how adb is told which device to
// address.
const QString serial = "R58M123";
const QString component = "com.morvell.emm/com.morvell.emm.receiver.DeviceOwnerReceiver";

// A client whose locator already knows the fake adb.
class DesktopAdbClientTest : public ::testing::Test {
protected:
    // The manager keeps looking at the fixture's platform after construction, as the test that
    // installs ADB later relies on. The platform is therefore declared before the client, so that
    // it is destroyed after it.
    DesktopAdbClientTest() {
        platform.os = OperatingSystem::linux;
        // The fake adb is a file on disk, which some tests delete with QFile::remove, so file
        // checks have to reach the real disk here.
        platform.useRealFileSystem = true;
        auto manager = std::make_unique<AdbBinaryManager>(platform);
        // The path is handed over before the client takes the manager, because the manager is
        // moved away on the next line and cannot be reached from here afterwards.
        manager->rememberPath(adb.path());
        client = std::make_unique<DesktopAdbClient>(std::move(manager));
    }

    FakeAdb adb;
    FakePlatform platform;
    std::unique_ptr<DesktopAdbClient> client;
    CapturedLog log;
};

// A client on a machine without any ADB (every candidate missing, nothing on the search path).
class DesktopAdbClientWithoutAdb : public ::testing::Test {
protected:
    DesktopAdbClientWithoutAdb() {
        // Whatever program the search tries exits with 1, so no candidate passes as a working adb.
        // A test can replace this function later to let one pass.
        platform.programs = [](const QString&, const QStringList&) {
            return ProgramOutput{.exitCode = 1};
        };
        auto manager = std::make_unique<AdbBinaryManager>(platform);
        client = std::make_unique<DesktopAdbClient>(std::move(manager));
    }

    FakePlatform platform;
    std::unique_ptr<DesktopAdbClient> client;
    CapturedLog log;
};

}  // namespace

TEST_F(DesktopAdbClientTest, GetDevicesListsWhatAdbPrints) {
    // The header line yields no device, so three printed lines give two devices. The second serial
    // has the form address:port, which is what makes isWifi true below.
    adb.on({"devices"}, {.stdOut = "List of devices attached\nR58M123\tdevice\n10.0.0.2:5555\t"
                                   "offline\n"});

    const QList<Device> devices = waitForTask(client->getDevices());

    EXPECT_EQ(adb.invocations(), QList<QStringList>{{"devices"}});
    ASSERT_EQ(devices.size(), 2);
    EXPECT_EQ(devices[0].toString(),
              "Device(deviceId: R58M123, serial: R58M123, status: DeviceStatus.online, isWifi: "
              "false)");
    EXPECT_EQ(devices[1].toString(),
              "Device(deviceId: 10.0.0.2:5555, serial: 10.0.0.2:5555, status: "
              "DeviceStatus.offline, isWifi: true)");
}

TEST_F(DesktopAdbClientTest, FailingListingGivesAnEmptyListAndLogsStandardError) {
    // Standard output holds a well-formed device line on purpose: with exit code 1 it must be
    // discarded, not parsed into one device.
    adb.on({"devices"}, {.exitCode = 1,
                         .stdOut = "List of devices attached\nR58M123\tdevice\n",
                         .stdErr = "error: protocol fault"});

    EXPECT_TRUE(waitForTask(client->getDevices()).isEmpty());
    // Only the last line is compared, since the command line that was run is logged before the
    // failure.
    EXPECT_EQ(log.lines().last(), "DesktopAdbClient.getDevices failed: error: protocol fault");

    // For the terminal, which must tell a broken ADB from an empty hub.
    const DesktopAdbClient::Listing listing =
        waitForTask(DesktopAdbClient::listDevices(AdbRunner(adb.path())));
    EXPECT_TRUE(listing.devices.isEmpty());
    EXPECT_EQ(listing.failure, "error: protocol fault");
}

TEST_F(DesktopAdbClientTest, ListingThatIsNotUtf8Fails) {
    // The byte 0xFF cannot occur in UTF-8. Unlike a nonzero exit code, which gives an empty list,
    // undecodable output has to reach the caller as an exception.
    adb.on({"devices"}, {.stdOut = "List of devices attached\n\xff\tdevice\n"});

    EXPECT_THROW(waitForTask(client->getDevices()), AppError);
}

TEST_F(DesktopAdbClientTest, ResetConnectionKillsThenStartsTheServerWhateverTheExitCodes) {
    // The kill fails with a nonzero exit code, for example because no server was running, and the
    // start must follow all the same.
    adb.on({"kill-server"}, {.exitCode = 1, .stdErr = "cannot connect to daemon"});

    waitForTask(client->resetConnection());

    EXPECT_EQ(adb.invocations(), (QList<QStringList>{{"kill-server"}, {"start-server"}}));
}

TEST_F(DesktopAdbClientTest, ResetConnectionStopsAfterAFailedKillServerAndLogsIt) {
    // Output that is not UTF-8 fails the run like a time-out or a start failure would.
    adb.on({"kill-server"}, {.stdOut = "\xff"});

    EXPECT_NO_THROW(waitForTask(client->resetConnection()));

    // The absence of start-server is the point: a nonzero exit code lets the reset go on, but a
    // run that throws ends it. The caller sees neither, so the log is the place where the failure
    // shows.
    EXPECT_EQ(adb.invocations(), QList<QStringList>{{"kill-server"}});
    EXPECT_EQ(log.lines(), (QStringList{"ADB: " + adb.path() + " kill-server",
                                        "DesktopAdbClient.resetConnection: ADB standard output "
                                        "is not valid UTF-8"}));
}

// Each call's own limit: a command answering just after the next shorter limit in use
// (5 s, or 30 s for the install) must still be waited for.
struct LimitCase {
    const char* name;
    QStringList argsPrefix;
    // How long the fake adb waits before it answers. It lies 200 ms above the shorter limit: 5200
    // ms against 5 s, and 30200 ms against 30 s, so a call wrongly given the shorter limit times
    // out.
    std::chrono::milliseconds answerAfter;
    // Turns results of different types into one QString, so that a single test body can compare
    // them all.
    std::function<QCoro::Task<QString>(DesktopAdbClient&)> call;  // gives what came back
    QString expected;
};

// Deriving from the fixture gives every case a fresh fake adb, client and log, so replies and log
// lines do not leak from one case to the next.
class DesktopAdbClientLimit : public DesktopAdbClientTest,
                              public ::testing::WithParamInterface<LimitCase> {};

TEST_P(DesktopAdbClientLimit, WaitsForAnAnswerWithinTheCallsOwnLimit) {
    // The arguments are matched as a prefix: {"-s", serial, "shell"} also catches the longer
    // "shell pm path x". The one reply "Success\n" serves all the calls, and each reads it in its
    // own way.
    adb.on(GetParam().argsPrefix, {.stdOut = "Success\n", .delay = GetParam().answerAfter});

    EXPECT_EQ(waitForTask(GetParam().call(*client)), GetParam().expected);
    // A swallowed time-out (the server reset's) shows only in the log.
    EXPECT_EQ(log.lines().filter("timed out"), QStringList{});
}

INSTANTIATE_TEST_SUITE_P(
    Calls, DesktopAdbClientLimit,
    ::testing::Values(
        LimitCase{"DevicesThirtySeconds",
                  {"devices"},
                  5200ms,
                  [](DesktopAdbClient& client) -> QCoro::Task<QString> {
                      // The reply is a single line without a tab, so it holds no device and the
                      // count is 0. A time-out would throw instead of giving 0.
                      co_return QString::number((co_await client.getDevices()).size());
                  },
                  "0"},
        LimitCase{"KillServerThirtySeconds",
                  {"kill-server"},
                  5200ms,
                  [](DesktopAdbClient& client) -> QCoro::Task<QString> {
                      // The reset returns nothing and swallows a time-out, so "reset" comes back
                      // either way. For this case the log check in the test body is the one that
                      // decides.
                      co_await client.resetConnection();
                      co_return QString("reset");
                  },
                  "reset"},
        LimitCase{"ShellThirtySeconds",
                  {"-s", serial, "shell"},
                  5200ms,
                  [](DesktopAdbClient& client) -> QCoro::Task<QString> {
                      co_return (co_await client.executeShell(serial, "pm path x")).stdOut;
                  },
                  "Success\n"},
        LimitCase{"DeviceOwnerThirtySeconds",
                  {"-s", serial, "shell", "dpm"},
                  5200ms,
                  [](DesktopAdbClient& client) -> QCoro::Task<QString> {
                      // The word "Success" in the reply is what makes this a success with a null
                      // error.
                      co_return (co_await client.setDeviceOwner(serial, component)).toString();
                  },
                  "AdminResult(success: true, error: null)"},
        LimitCase{"InstallHundredTwentySeconds",
                  {"-s", serial, "install"},
                  30200ms,
                  [](DesktopAdbClient& client) -> QCoro::Task<QString> {
                      // The bool is converted to a number, so success reads "1" and a failure
                      // would read "0". This case really waits more than 30 seconds.
                      co_return QString::number(
                          (co_await client.installApk(serial, "/tmp/a.apk")).success);
                  },
                  "1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DesktopAdbClientTest, ExecuteShellSplitsAtEverySingleSpace) {
    adb.on({"-s", serial, "shell"}, {.exitCode = 3, .stdOut = "out", .stdErr = "err"});

    // Two spaces in a row give an empty word between them: "dpm  list-owners" becomes "dpm", "",
    // "list-owners". Quotes or repeated spaces in a command are therefore not a way to group
    // words.
    const ShellResult result = waitForTask(client->executeShell(serial, "dpm  list-owners"));

    EXPECT_EQ(adb.invocations(),
              (QList<QStringList>{{"-s", serial, "shell", "dpm", "", "list-owners"}}));
    // A nonzero exit code is passed on with both outputs kept apart; it is the caller who decides
    // whether 3 is a failure.
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.stdOut, "out");
    EXPECT_EQ(result.stdErr, "err");
}

TEST_F(DesktopAdbClientTest, ExecuteShellPassesShellOperatorsAsWords) {
    // No shell on this machine reads the command, so "&&" does not split it into two local
    // commands. It goes to adb as one more argument, and reboot stays part of the same invocation.
    waitForTask(client->executeShell(serial, "settings put global adb_enabled 0 && reboot"));

    EXPECT_EQ(adb.invocations(),
              (QList<QStringList>{{"-s", serial, "shell", "settings", "put", "global",
                                   "adb_enabled", "0", "&&", "reboot"}}));
}

struct InstallCase {
    const char* name;
    FakeAdb::Reply reply;
    bool success;
    // Empty for a success; for a failure it holds the text the user can be shown.
    std::optional<QString> error;
};

class DesktopAdbClientInstall : public DesktopAdbClientTest,
                                public ::testing::WithParamInterface<InstallCase> {};

TEST_P(DesktopAdbClientInstall, JudgesTheTrimmedCombinedOutput) {
    adb.on({"-s", serial, "install"}, GetParam().reply);

    // The space in the path checks that the file name stays one argument, whereas executeShell
    // would cut it in two.
    const InstallResult result = waitForTask(client->installApk(serial, "/tmp/my agent.apk"));

    EXPECT_EQ(adb.invocations(),
              (QList<QStringList>{{"-s", serial, "install", "-r", "/tmp/my agent.apk"}}));
    EXPECT_EQ(result.success, GetParam().success);
    EXPECT_EQ(result.error, GetParam().error);
}

// Success needs both exit code 0 and the word "Success", spelled with its capital. Otherwise the
// error is standard output, a line break and standard error, trimmed at the outer ends only: in
// DeviceRefusal the two leading spaces go, but the two before the inner line break stay. If
// nothing was printed, the exit code is named instead.
INSTANTIATE_TEST_SUITE_P(
    Outputs, DesktopAdbClientInstall,
    ::testing::Values(
        InstallCase{"Success", {.stdOut = "Performing Streamed Install\nSuccess\n"}, true, {}},
        InstallCase{"ExitZeroWithoutSuccess",
                    {.stdOut = "Performing Streamed Install\n"},
                    false,
                    "Performing Streamed Install"},
        InstallCase{
            "SuccessWordButExitCodeOne", {.exitCode = 1, .stdOut = "Success"}, false, "Success"},
        InstallCase{"LowerCaseSuccessIsNoSuccess", {.stdOut = "success"}, false, "success"},
        InstallCase{"DeviceRefusal",
                    {.exitCode = 1,
                     .stdOut = "  Performing Streamed Install  ",
                     .stdErr = "adb: failed to install: Failure [INSTALL_FAILED_OLDER_SDK]\n"},
                    false,
                    "Performing Streamed Install  \nadb: failed to install: Failure "
                    "[INSTALL_FAILED_OLDER_SDK]"},
        InstallCase{"NothingPrinted", {.exitCode = 1}, false, "Install failed with exit code 1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DesktopAdbClientTest, InstallDurationIsHowLongTheCommandTook) {
    adb.on({"-s", serial, "install"}, {.stdOut = "Success", .delay = 400ms});

    const InstallResult result = waitForTask(client->installApk(serial, "/tmp/a.apk"));

    EXPECT_TRUE(result.success);
    // Only a lower bound is checked, as starting the process adds an unknown time to the 400 ms
    // delay.
    EXPECT_GE(result.duration, 400ms);
}

struct DeviceOwnerCase {
    const char* name;
    FakeAdb::Reply reply;
    bool success;
    std::optional<QString> error;
};

class DesktopAdbClientDeviceOwner : public DesktopAdbClientTest,
                                    public ::testing::WithParamInterface<DeviceOwnerCase> {};

TEST_P(DesktopAdbClientDeviceOwner, JudgesTheMarkerWordsNotTheExitCode) {
    // The prefix stops at "dpm", so a wrong subcommand would still get the reply; the comparison
    // of invocations below is what catches it.
    adb.on({"-s", serial, "shell", "dpm"}, GetParam().reply);

    const AdminResult result = waitForTask(client->setDeviceOwner(serial, component));

    EXPECT_EQ(adb.invocations(),
              (QList<QStringList>{{"-s", serial, "shell", "dpm", "set-device-owner", component}}));
    EXPECT_EQ(result.success, GetParam().success);
    EXPECT_EQ(result.error, GetParam().error);
}

// The marker "Success" or "Active admin" makes a success, even with exit code 1 and on standard
// error, so setting an owner that is already active counts as done. The match is case-sensitive:
// "success, active admin" has both words and still fails. Without a marker the trimmed output is
// the error, and with no output a fixed text is.
INSTANTIATE_TEST_SUITE_P(
    Outputs, DesktopAdbClientDeviceOwner,
    ::testing::Values(
        DeviceOwnerCase{"Success",
                        {.stdOut = "Success: Device owner set to package ComponentInfo{x/y}\n"},
                        true,
                        {}},
        DeviceOwnerCase{"ActiveAdminWithExitCodeOne",
                        {.exitCode = 1,
                         .stdErr = "java.lang.IllegalArgumentException: Component is already "
                                   "Active admin\n"},
                        true,
                        {}},
        DeviceOwnerCase{"Refusal",
                        {.exitCode = 255,
                         .stdErr = "\njava.lang.IllegalStateException: Not allowed to set the "
                                   "device owner because there are already some accounts\n"},
                        false,
                        "java.lang.IllegalStateException: Not allowed to set the device owner "
                        "because there are already some accounts"},
        DeviceOwnerCase{"LowerCaseWordsAreNoSuccess",
                        {.stdOut = "success, active admin"},
                        false,
                        "success, active admin"},
        DeviceOwnerCase{"NothingPrinted", {.exitCode = 1}, false, "set-device-owner failed"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DesktopAdbClientTest, RebootIgnoresExitCodeAndOutput) {
    adb.on({"-s", serial, "reboot"}, {.exitCode = 1, .stdErr = "error: device offline"});

    // There is no result to compare: returning without an exception, despite exit code 1, is the
    // behaviour under test.
    waitForTask(client->rebootDevice(serial));

    EXPECT_EQ(adb.invocations(), (QList<QStringList>{{"-s", serial, "reboot"}}));
}

TEST_F(DesktopAdbClientTest, HangingRebootReturnsAfterFiveSecondsWithoutError) {
    // The fake adb does not answer at all here, so it is the client's own limit that ends the
    // wait.
    adb.on({"-s", serial, "reboot"}, {.hang = true});
    QElapsedTimer elapsed;
    elapsed.start();

    EXPECT_NO_THROW(waitForTask(client->rebootDevice(serial)));

    // Its own 5 s limit, neither the 30 s default nor none.
    EXPECT_GE(elapsed.elapsed(), 4900);
    // The upper bound leaves room for a slow machine but stays well below 30 s, so falling back to
    // the default limit would fail the test.
    EXPECT_LT(elapsed.elapsed(), 10000);
    EXPECT_EQ(adb.invocations(), (QList<QStringList>{{"-s", serial, "reboot"}}));
}

TEST_F(DesktopAdbClientTest, RebootIgnoresAnAdbThatCannotStart) {
    // Lets the client find and remember the path while the file still exists. Without this the
    // removal could make the search itself fail, and a missing ADB is raised by rebootDevice, not
    // ignored.
    waitForTask(client->getRunner()).adbPath();
    QFile::remove(adb.path());

    EXPECT_NO_THROW(waitForTask(client->rebootDevice(serial)));
}

TEST_F(DesktopAdbClientTest, RunnerOutlivesItsExecutable) {
    EXPECT_EQ(waitForTask(client->getRunner()).adbPath(), adb.path());
    QFile::remove(adb.path());

    // The remembered path is given again without checking that the file is still there. The loss
    // shows only when a command is started, as an AppError from the call below.
    EXPECT_EQ(waitForTask(client->getRunner()).adbPath(), adb.path());
    EXPECT_THROW(waitForTask(client->getDevices()), AppError);
}

// Finding adb comes before running it, so even rebootDevice, which ignores a failed start, lets
// this exception through. resetConnection is the exception to the rule and has its own test.
TEST_F(DesktopAdbClientWithoutAdb, EveryOperationNeedingAdbRaisesAdbNotFound) {
    EXPECT_THROW(waitForTask(client->getRunner()).adbPath(), AdbNotFoundException);
    EXPECT_THROW(waitForTask(client->getDevices()), AdbNotFoundException);
    EXPECT_THROW(waitForTask(client->executeShell(serial, "id")), AdbNotFoundException);
    EXPECT_THROW(waitForTask(client->installApk(serial, "/tmp/a.apk")), AdbNotFoundException);
    EXPECT_THROW(waitForTask(client->setDeviceOwner(serial, component)), AdbNotFoundException);
    EXPECT_THROW(waitForTask(client->rebootDevice(serial)), AdbNotFoundException);
}

TEST_F(DesktopAdbClientWithoutAdb, ResetConnectionSwallowsTheMissingAdbAfterLoggingIt) {
    EXPECT_NO_THROW(waitForTask(client->resetConnection()));
    // The log holds this one line and no "ADB: ..." line, which shows that no command was
    // attempted.
    EXPECT_EQ(log.lines(),
              QStringList{"DesktopAdbClient.resetConnection: " + AdbNotFoundException().text()});
}

TEST_F(DesktopAdbClientWithoutAdb, AdbInstalledLaterIsFoundByTheNextCallAndCached) {
    // The first search must fail, to prove that a failure is not remembered: the same client has
    // to search again on the next call.
    EXPECT_THROW(waitForTask(client->getRunner()).adbPath(), AdbNotFoundException);
    platform.support = "C:/Support";
    const QString downloaded = "C:/Support/platform-tools/adb.exe";
    platform.files = {downloaded};
    platform.programs = [](const QString&, const QStringList&) {
        return ProgramOutput{.exitCode = 0};
    };

    EXPECT_EQ(waitForTask(client->getRunner()).adbPath(), downloaded);
    // With the file gone and the record of runs emptied, a second search would either fail or
    // leave a trace in programRuns. Getting the same path with no run proves that it came from the
    // cache.
    platform.files.clear();
    platform.programRuns.clear();
    EXPECT_EQ(waitForTask(client->getRunner()).adbPath(), downloaded);
    EXPECT_TRUE(platform.programRuns.isEmpty());
}

TEST_F(DesktopAdbClientTest, DisposeRunsNoCommand) {
    // In particular, disposing of the client must not stop the adb server, which other programs
    // may be using.
    waitForTask(client->dispose());
    EXPECT_TRUE(adb.invocations().isEmpty());
}
