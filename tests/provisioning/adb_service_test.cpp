// AdbService over a fake client: the rules run before any command, the install chain stops at
// its first failure, and ADB access errors pass through.
#include "provisioning/adb_service.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include "adb/adb_errors.h"
#include "fake_adb_client.h"
#include "memory_log_sink.h"
#include "test_apk.h"
#include "wait_for.h"

namespace {

using namespace std::chrono_literals;

// The fake writes every call down as its name and arguments parted by spaces, so these constants
// must match the service's commands letter for letter.
const QString serial = QStringLiteral("emulator-5554");
const QString listOwners = QStringLiteral("executeShell emulator-5554 dpm list-owners");
const QString pmPath = QStringLiteral("executeShell emulator-5554 pm path com.morvell.emm");

// Gives each test its own service, fake client and APK folder, so hooks and recorded calls don't
// carry over from one test to the next.
class AdbServiceTest : public testing::Test {
protected:
    AdbServiceTest() {
        auto client = std::make_unique<FakeAdbClient>();
        // The raw pointer has to be taken before the move below, which leaves client empty. It
        // stays usable because the service holds the client until the fixture is destroyed.
        fake = client.get();
        service = std::make_unique<AdbService>(std::move(client), ApkInspector(readZipEntry));
        agentApk = apks.writeAgent(QStringLiteral("agent.apk"), QStringLiteral("com.morvell.emm"));
        // By default the device has no owner and does have the agent package, so the owner check
        // and the confirmation around an install both pass. A test replaces only the hook whose
        // answer it wants to change.
        fake->shell = [](const QString&, const QString& command) {
            if (command.startsWith(QLatin1String("pm path"))) {
                return ShellResult{"package:/data/app/com.morvell.emm/base.apk\n", "", 0};
            }
            return ShellResult{"no owners\n", "", 0};
        };
    }

    // Always uses the valid serial; a test of a bad serial has to call installApk itself.
    InstallResult install(const QString& path) {
        return waitForTask(service->installApk(serial, path));
    }

    // Not owned: it points into the client held by service and serves to set hooks and read the
    // recorded calls.
    FakeAdbClient* fake = nullptr;
    std::unique_ptr<AdbService> service;
    TestApkFolder apks;
    QString agentApk;
};

TEST_F(AdbServiceTest, GetDevicesGivesTheClientsList) {
    fake->devices = [] { return QList<Device>{Device{"R58M", "R58M", DeviceStatus::online}}; };
    const QList<Device> devices = waitForTask(service->getDevices());
    ASSERT_EQ(devices.size(), 1);
    EXPECT_EQ(devices[0].serial, QStringLiteral("R58M"));
}

TEST_F(AdbServiceTest, GetDevicesTurnsAdbNotFoundIntoUnavailable) {
    CapturedLog log;
    // The return type must be spelled out, since a body that only throws would be deduced as void
    // and would not fit the hook.
    fake->devices = []() -> QList<Device> { throw AdbNotFoundException(); };
    try {
        waitForTask(service->getDevices());
        FAIL() << "no error raised";
    } catch (const AdbUnavailableException& error) {
        EXPECT_EQ(error.text(), QStringLiteral("ADB not found in PATH"));
    }
    // The caller gets the translated type, while the log keeps the text of the error first raised,
    // in exactly one line.
    EXPECT_EQ(log.lines(),
              QStringList{"AdbService.getDevices: Error: " + AdbNotFoundException().text()});
}

// Here the error is a plain AppError, so the translation can't rest on the type
// AdbNotFoundException alone; the text has to count as well.
TEST_F(AdbServiceTest, GetDevicesTurnsNotFoundInPathIntoUnavailable) {
    fake->devices = []() -> QList<Device> { throw AppError("adb: not found in PATH"); };
    EXPECT_THROW(waitForTask(service->getDevices()), AdbUnavailableException);
}

// A time-out keeps its type, so callers can tell a slow ADB from an absent one. It is still logged
// once on its way through.
TEST_F(AdbServiceTest, GetDevicesPassesTimeOutOnUnchanged) {
    CapturedLog log;
    const AdbTimeoutException timeout({"devices"}, 30s);
    // Capturing by reference is fine because timeout outlives the awaited call, and the log check
    // below needs the same object's text.
    fake->devices = [&]() -> QList<Device> { throw timeout; };
    try {
        waitForTask(service->getDevices());
        FAIL() << "no error raised";
    } catch (const AdbTimeoutException& error) {
        EXPECT_EQ(error.text(), QStringLiteral("ADB command timed out after 30s: devices"));
    }
    EXPECT_EQ(log.lines(), QStringList{"AdbService.getDevices: Error: " + timeout.text()});
}

TEST_F(AdbServiceTest, ResetConnectionAndDisposePassThrough) {
    waitForTask(service->resetConnection());
    waitForTask(service->dispose());
    EXPECT_EQ(fake->calls, (QStringList{"resetConnection", "dispose"}));
}

// A bad serial comes back as an ordinary result with exit code -1, not as an exception, and the
// client is never asked.
TEST_F(AdbServiceTest, ExecuteShellRefusesInvalidSerial) {
    const ShellResult result = waitForTask(service->executeShell("a;reboot", "id"));
    EXPECT_EQ(result.exitCode, -1);
    EXPECT_EQ(result.stdOut, QString());
    EXPECT_EQ(result.stdErr, QStringLiteral("Invalid device serial"));
    EXPECT_TRUE(fake->calls.isEmpty());
}

TEST_F(AdbServiceTest, CheckMdmStateRefusesInvalidSerialWithoutCommand) {
    const MdmCheckResult result = waitForTask(service->checkMdmState("bad serial"));
    EXPECT_FALSE(result.canProvision);
    EXPECT_EQ(result.error, QStringLiteral("Invalid device serial"));
    EXPECT_TRUE(fake->calls.isEmpty());
}

// The component is taken out of its ComponentInfo{...} wrapper: the listing yields com.x/com.x.A,
// and that same short form ends the error text.
TEST_F(AdbServiceTest, CheckMdmStateReadsTheOwnerListing) {
    fake->shell = [](const QString&, const QString&) {
        return ShellResult{"Device Owner: admin=ComponentInfo{com.x/com.x.A}", "", 0};
    };
    const MdmCheckResult result = waitForTask(service->checkMdmState(serial));
    EXPECT_FALSE(result.canProvision);
    EXPECT_EQ(result.ownerComponent, QStringLiteral("com.x/com.x.A"));
    EXPECT_EQ(result.error, QStringLiteral("Device already managed by another MDM: com.x/com.x.A"));
    EXPECT_EQ(fake->calls, QStringList{listOwners});
}

// Reboot has no result to carry an error, so a refusal is thrown. The serial is valid but for its
// trailing newline, which a pattern ending in $ would let through; the whole string has to match.
TEST_F(AdbServiceTest, RebootDeviceRaisesForInvalidSerial) {
    try {
        waitForTask(service->rebootDevice("emulator-5554\n"));
        FAIL() << "no error raised";
    } catch (const AppError& error) {
        EXPECT_EQ(error.text(), QStringLiteral("Invalid device serial"));
    }
    EXPECT_TRUE(fake->calls.isEmpty());
    // The refused call left nothing in the record, so the list below holds this reboot alone
    // without being cleared first.
    waitForTask(service->rebootDevice(serial));
    EXPECT_EQ(fake->calls, QStringList{"rebootDevice emulator-5554"});
}

TEST_F(AdbServiceTest, SetDeviceOwnerNamesTheAgentComponent) {
    const AdminResult refused = waitForTask(service->setDeviceOwner(""));
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(refused.error, QStringLiteral("Invalid device serial"));
    EXPECT_TRUE(fake->calls.isEmpty());

    // This refusal doesn't say that an owner is already set, so its text is handed back as it is
    // and setDeviceOwner remains the only recorded call.
    fake->owner = [](const QString&, const QString&) {
        return AdminResult{false, QStringLiteral("Not allowed: accounts present")};
    };
    const AdminResult result = waitForTask(service->setDeviceOwner(serial));
    EXPECT_EQ(result.error, QStringLiteral("Not allowed: accounts present"));
    EXPECT_EQ(fake->calls,
              QStringList{"setDeviceOwner emulator-5554 "
                          "com.morvell.emm/com.morvell.emm.receiver.DeviceOwnerReceiver"});
}

// A phone provisioned before: Android refuses to set the owner it already has. Only the agent
// itself as the Device Owner turns that refusal into success.
struct OwnedCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    // What the fake prints for dpm list-owners once the owner has been refused.
    QString listing;
    bool success;
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class AlreadyOwned : public AdbServiceTest, public ::testing::WithParamInterface<OwnedCase> {};

TEST_P(AlreadyOwned, SucceedsOnlyWhenTheAgentIsTheDeviceOwner) {
    // Every case gets this same text, which names the agent as the present owner even where the
    // listing says otherwise. The refusal alone therefore can't decide the outcome; only the
    // listing can.
    const QString refusal = QStringLiteral(
        "java.lang.IllegalStateException: Trying to set the device owner "
        "(ComponentInfo{com.morvell.emm/com.morvell.emm.receiver.DeviceOwnerReceiver}), but "
        "device owner (ComponentInfo{com.morvell.emm/com.morvell.emm.receiver.DeviceOwnerReceiver})"
        " is already set.");
    fake->owner = [&](const QString&, const QString&) { return AdminResult{false, refusal}; };
    // Only the exact owner query gets the case's listing, so asking with any other command would
    // make the success cases fail.
    fake->shell = [listing = GetParam().listing](const QString&, const QString& command) {
        return command == "dpm list-owners" ? ShellResult{listing, QString(), 0} : ShellResult();
    };
    const AdminResult result = waitForTask(service->setDeviceOwner(serial));
    EXPECT_EQ(result.success, GetParam().success);
    // Success clears the error, and failure returns the first refusal, not a new text about the
    // listing. The std::optional around refusal gives both branches a common type.
    EXPECT_EQ(result.error, GetParam().success ? std::nullopt : std::optional(refusal));
}

// The short form leaves out the package: com.morvell.emm/.receiver.DeviceOwnerReceiver stands for
// com.morvell.emm/com.morvell.emm.receiver.DeviceOwnerReceiver, and both spellings must be
// accepted. A further flag such as Affiliated changes nothing. The profile owner case has the
// right component in the wrong role, so matching the component without its role would wrongly
// report success.
INSTANTIATE_TEST_SUITE_P(
    Listings, AlreadyOwned,
    ::testing::Values(
        OwnedCase{"ShortForm",
                  "User 0: admin=com.morvell.emm/.receiver.DeviceOwnerReceiver,DeviceOwner,"
                  "Affiliated\n",
                  true},
        OwnedCase{"FullForm",
                  "Device owner: ComponentInfo{com.morvell.emm/"
                  "com.morvell.emm.receiver.DeviceOwnerReceiver}\n",
                  true},
        OwnedCase{"AnotherOwner", "User 0: admin=com.other.mdm/.Admin,DeviceOwner\n", false},
        OwnedCase{"AgentOnlyProfileOwner",
                  "User 10: admin=com.morvell.emm/.receiver.DeviceOwnerReceiver,ProfileOwner\n",
                  false},
        OwnedCase{"NoOwner", "no owners\n", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The owner listing is worth a second command only when the refusal says an owner is already set.
// For this text one call is the whole record, and the record is printed if the count is wrong.
TEST_F(AdbServiceTest, OtherRefusalsAskNothingMore) {
    fake->owner = [](const QString&, const QString&) {
        return AdminResult{false, QStringLiteral("Not allowed: users on the device")};
    };
    EXPECT_FALSE(waitForTask(service->setDeviceOwner(serial)).success);
    EXPECT_EQ(fake->calls.size(), 1) << fake->calls.join('\n').toStdString();
}

TEST_F(AdbServiceTest, InstallRunsCheckInstallAndConfirmation) {
    const InstallResult result = install(agentApk);
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.error, std::nullopt);
    EXPECT_EQ(result.duration, 1500ms);
    // The order matters: the owner check must come before the install changes the device, and the
    // package can be confirmed only after it.
    EXPECT_EQ(fake->calls,
              (QStringList{listOwners, "installApk emulator-5554 " + agentApk, pmPath}));
}

TEST_F(AdbServiceTest, InstallRejectsInputBeforeAnyCommand) {
    EXPECT_EQ(waitForTask(service->installApk("a b", agentApk)).error,
              QStringLiteral("Invalid device serial"));
    // No file of this name was written, yet the answer is about the path and not a missing file,
    // so the form of the path is judged first.
    EXPECT_EQ(install(agentApk + ".bak").error, QStringLiteral("Invalid APK path"));
    const InstallResult other = install(apks.writeAgent("other.apk", "com.other"));
    EXPECT_EQ(other.error, QStringLiteral("Only com.morvell.emm is allowed"));
    // Nothing was installed, so no time is reported.
    EXPECT_EQ(other.duration, 0ms);
    EXPECT_EQ(install(apks.path("missing.apk")).error,
              QStringLiteral("Selected APK does not exist"));
    // Checked once at the end, this covers all four refusals above.
    EXPECT_TRUE(fake->calls.isEmpty());
}

// An owner other than the agent ends the chain at its first step, so neither the install nor the
// confirmation is recorded.
TEST_F(AdbServiceTest, InstallStopsAtAnotherOwner) {
    fake->shell = [](const QString&, const QString&) {
        return ShellResult{"Device owner: com.other/com.other.Admin", "", 0};
    };
    const InstallResult result = install(agentApk);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.error,
              QStringLiteral("Device already managed by another MDM: com.other/com.other.Admin"));
    EXPECT_EQ(fake->calls, QStringList{listOwners});
}

TEST_F(AdbServiceTest, InstallGivesRefusalUnchanged) {
    fake->install = [](const QString&, const QString&) {
        return InstallResult{false, QStringLiteral("Failure [INSTALL_FAILED_OLDER_SDK]"), 2s};
    };
    const InstallResult result = install(agentApk);
    EXPECT_EQ(result.error, QStringLiteral("Failure [INSTALL_FAILED_OLDER_SDK]"));
    EXPECT_EQ(result.duration, 2s);
    EXPECT_EQ(fake->calls.size(), 2);  // no confirmation after a refusal
}

TEST_F(AdbServiceTest, InstallWithoutPackageOnDeviceFailsWithItsDuration) {
    // Every command gets an empty answer. In the owner check that counts as no owner, so the
    // install goes ahead; in the confirmation it means the package is absent.
    fake->shell = [](const QString&, const QString&) { return ShellResult(); };
    const InstallResult result = install(agentApk);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.error,
              QStringLiteral("Installation completed but com.morvell.emm was not found on device"));
    // The install itself did run, so its duration is kept although the result is now a failure.
    EXPECT_EQ(result.duration, 1500ms);
}

TEST_F(AdbServiceTest, InstallConfirmationReadsStandardErrorToo) {
    fake->shell = [](const QString&, const QString& command) {
        // The package line arrives on standard error with exit code 1 and must still confirm the
        // install, so neither the stream nor the exit code may decide by itself.
        if (command.startsWith(QLatin1String("pm path"))) return ShellResult{"", "package:/x", 1};
        return ShellResult();
    };
    EXPECT_TRUE(install(agentApk).success);
}

// A time-out leaves open whether the package was installed, so it must reach the caller as an
// exception and not as an InstallResult with an error.
TEST_F(AdbServiceTest, InstallTimeOutIsRaisedNotReported) {
    fake->install = [](const QString&, const QString& path) -> InstallResult {
        throw AdbTimeoutException({"-s", serial, "install", "-r", path}, 120s);
    };
    try {
        install(agentApk);
        FAIL() << "no error raised";
    } catch (const AdbTimeoutException& error) {
        EXPECT_EQ(error.text(),
                  "ADB command timed out after 120s: -s emulator-5554 install -r " + agentApk);
    }
}

TEST_F(AdbServiceTest, OwnerCheckTimeOutEndsInstall) {
    fake->shell = [](const QString&, const QString&) -> ShellResult {
        throw AdbTimeoutException({"-s", serial, "shell", "dpm", "list-owners"}, 30s);
    };
    EXPECT_THROW(install(agentApk), AdbTimeoutException);
    // The fake records a call before its hook runs, so the listing appears although it threw; no
    // install follows it.
    EXPECT_EQ(fake->calls, QStringList{listOwners});
}

}  // namespace
