// The provisioning sequence over a fake client: published states, failure texts, retry, reset.
#include "provisioning/auto_provision_controller.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "adb/adb_errors.h"
#include "controller_rig.h"
#include "fake_adb_client.h"
#include "provisioning/imei_parser.h"
#include "wait_for.h"

namespace {

using namespace std::chrono_literals;
using Step = AutoProvisionStep;

// Shared by the fixture and the failure table. It lives at namespace scope, so the captureless
// lambdas below can name it.
const QString serial = QStringLiteral("R58M123");
// The number sits in the quoted text columns, one digit and one dot at a time: 3545, then
// 43277454, then 868 give the fifteen digits 354543277454868. The hexadecimal columns hold digits
// too, so a parser that took digits from the whole dump would return something else.
const QString imeiDump = QStringLiteral(
    "Result: Parcel(\n"
    "  0x00000000: 00000000 0000000f 00350033 00340035 '........3.5.4.5.'\n"
    "  0x00000010: 00330034 00370032 00340037 00340035 '4.3.2.7.7.4.5.4.'\n"
    "  0x00000020: 00360038 00000038                   '8.6.8...        ')\n");

// A device that accepts everything.
std::unique_ptr<FakeAdbClient> cooperativeDevice() {
    // Commands are told apart by their first words. The owner query and the settings command fall
    // through to the last answer, whose text must not look like an existing owner. Installing and
    // setting the owner keep the fake's default handlers, which the successful run relies on.
    auto client = std::make_unique<FakeAdbClient>();
    client->shell = [](const QString&, const QString& command) {
        if (command.startsWith(QLatin1String("pm path"))) return ShellResult{"package:/x", "", 0};
        if (command.startsWith(QLatin1String("service call"))) return ShellResult{imeiDump, "", 0};
        return ShellResult{"no owners", "", 0};
    };
    return client;
}

// Each test gets a fresh rig. Tests change the device's behaviour by replacing handlers through
// `fake`, and must do so before the run that should see them.
class AutoProvisionControllerTest : public testing::Test {
protected:
    AutoProvisionControllerTest() {
        auto client = cooperativeDevice();
        // Taken before the move, because `client` is null afterwards. The pointer does not own the
        // fake and is good only while the rig keeps the client alive.
        fake = client.get();
        rig = std::make_unique<ControllerRig>(std::move(client));
    }

    // Blocks until the task returned by `start` has finished, so a test can check the final state
    // and the recorded calls on the next line.
    void run() { waitForTask(rig->controller.start(serial)); }
    // Returns a reference, not a copy, which lets the reset test compare the address of the
    // current state with that of the shared initial one.
    const AutoProvisionState& state() const { return rig->controller.state(); }

    FakeAdbClient* fake = nullptr;
    std::unique_ptr<ControllerRig> rig;
};

TEST_F(AutoProvisionControllerTest, StartsIdle) {
    EXPECT_EQ(
        state().toString(),
        "AutoProvisionState(step: AutoProvisionStep.idle, serial: null, imei: null, error: null)");
}

TEST_F(AutoProvisionControllerTest, SuccessfulRunPublishesFiveStates) {
    run();
    EXPECT_EQ(rig->steps(),
              (QList<Step>{Step::extractingApk, Step::installingApk, Step::settingDeviceOwner,
                           Step::rebooting, Step::success}));
    for (const AutoProvisionState& published : rig->states) {
        EXPECT_EQ(published.serial, serial);
        EXPECT_EQ(published.error, std::nullopt);
    }
    // Stops one short of the end: the IMEI may appear only in the last state. `qsizetype` is
    // signed, so the bound also holds for an empty list.
    for (qsizetype i = 0; i + 1 < rig->states.size(); ++i)
        EXPECT_EQ(rig->states[i].imei, std::nullopt);
    EXPECT_EQ(state().imei, QStringLiteral("354543277454868"));
    // A shorter list must end the test here, since the next line indexes the second call.
    ASSERT_EQ(fake->calls.size(), 7);
    // A recorded call reads "installApk <serial> <path>". Taking everything from the third field
    // on, not just that field, keeps a path with spaces whole. The path differs from run to run,
    // so it is read back and then put into the expected list.
    const QString installedPath = fake->calls[1].section(' ', 2);
    EXPECT_TRUE(rig->isRunCopy(installedPath)) << installedPath.toStdString();
    // The order is part of the check: the owner query precedes the install, the package is looked
    // up before it becomes owner, and the reboot comes last because the device would not answer
    // the IMEI and settings commands while restarting.
    EXPECT_EQ(
        fake->calls,
        (QStringList{
            "executeShell R58M123 dpm list-owners", "installApk R58M123 " + installedPath,
            "executeShell R58M123 pm path com.morvell.emm",
            "setDeviceOwner R58M123 com.morvell.emm/com.morvell.emm.receiver.DeviceOwnerReceiver",
            "executeShell R58M123 service call iphonesubinfo 1 s16 com.android.shell",
            "executeShell R58M123 settings put global development_settings_enabled 0 && "
            "settings put secure development_settings_enabled 0",
            "rebootDevice R58M123"}));
}

TEST_F(AutoProvisionControllerTest, ExtractsTheAssetBytesIntoAPrivateFolderOfTheRun) {
    QByteArray copied;
    QFileDevice::Permissions folderPermissions;
    // The copy has to be examined from inside the install call, because the run's folder is gone
    // once `run` returns. Reporting a failed install then ends the run early, with nothing further
    // needed from the device.
    fake->install = [&](const QString&, const QString& path) {
        QFile copy(path);
        if (copy.open(QIODevice::ReadOnly)) copied = copy.readAll();
        // The inner `path()` yields the folder that holds the copy, so these are the rights of the
        // folder, not of the file.
        folderPermissions = QFileInfo(QFileInfo(path).path()).permissions();
        return InstallResult{false, "stop here", 0ms};
    };
    QFile asset(rig->assetDir.filePath("apk/ZENTROVA.apk"));
    ASSERT_TRUE(asset.open(QIODevice::ReadOnly));

    run();

    ASSERT_EQ(fake->calls.filter("installApk").size(), 1);
    EXPECT_TRUE(rig->isRunCopy(fake->calls.filter("installApk")[0].section(' ', 2)));
    EXPECT_EQ(copied, asset.readAll());
#ifndef Q_OS_WIN
    // Other users can neither list the folder nor put a file of their own into it. (On Windows
    // the temporary folder is the user's own, and Qt reads no group or other rights.)
    EXPECT_EQ(folderPermissions & (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                   QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());
#endif
    // This run failed at the install, so the check shows that the clean-up also happens on the
    // error path.
    EXPECT_EQ(QDir(rig->tempDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{})
        << "the run's folder outlived the run";
}

TEST_F(AutoProvisionControllerTest, EveryRunHasItsOwnFolder) {
    QStringList paths;
    // A refused install is enough here, since the path is known by then. The second run also shows
    // that `start` works from the error state without a reset in between.
    fake->install = [&](const QString&, const QString& path) {
        paths.append(path);
        return InstallResult{false, "stop here", 0ms};
    };
    run();
    run();

    ASSERT_EQ(paths.size(), 2);
    // The first folder is already removed when the second run begins, so the names must differ by
    // themselves and not merely because the old one is still in the way.
    EXPECT_NE(paths[0], paths[1]);
    EXPECT_TRUE(rig->isRunCopy(paths[0]) && rig->isRunCopy(paths[1]));
    EXPECT_EQ(QDir(rig->tempDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{});
}

TEST_F(AutoProvisionControllerTest, UnreadableImeiStillSucceeds) {
    // The IMEI is optional: a timeout while reading it is absorbed and leaves the field empty,
    // while the run goes on to the settings and the reboot. The owner query and the settings
    // command get a default result here, which the controller accepts as well.
    fake->shell = [](const QString&, const QString& command) -> ShellResult {
        if (command.startsWith(QLatin1String("pm path"))) return {"package:/x", "", 0};
        if (command.startsWith(QLatin1String("service call"))) {
            throw AdbTimeoutException({"shell", "service"}, 30s);
        }
        return {};
    };
    run();
    EXPECT_EQ(state().step, Step::success);
    EXPECT_EQ(state().imei, std::nullopt);
}

// One way for a run to fail. `arrange` spoils a device that otherwise accepts everything, so the
// arranged fault is the only reason to stop. `error` is compared as a whole text, and
// `lastRunningStep` is the step during which the fault must strike.
struct FailureCase {
    const char* name;
    std::function<void(FakeAdbClient&)> arrange;
    QString error;
    Step lastRunningStep;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class ControllerFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(ControllerFailure, EndsInErrorWithText) {
    auto client = cooperativeDevice();
    // Applied while the test still owns the client; the next line hands it over to the rig.
    GetParam().arrange(*client);
    ControllerRig rig(std::move(client));
    waitForTask(rig.controller.start(serial));
    // Guards the index below: with fewer than two states, `size() - 2` would be negative.
    ASSERT_GE(rig.states.size(), 2);
    EXPECT_EQ(rig.states[rig.states.size() - 2].step, GetParam().lastRunningStep);
    const AutoProvisionState& last = rig.states.last();
    EXPECT_EQ(last.step, Step::error);
    EXPECT_EQ(last.serial, serial);
    EXPECT_EQ(last.imei, std::nullopt);
    EXPECT_EQ(last.error, GetParam().error);
    EXPECT_EQ(last.failedStep, GetParam().lastRunningStep) << "the failed state says where";
}

INSTANTIATE_TEST_SUITE_P(
    Table, ControllerFailure,
    testing::Values(
        FailureCase{"OtherOwner",
                    [](FakeAdbClient& c) {
                        // Answers all shell commands alike, but the run already stops at the owner
                        // query. That query belongs to the installing step, hence the expected
                        // step, and the text after "Device owner: " ends up in the message.
                        c.shell = [](const QString&, const QString&) {
                            return ShellResult{"Device owner: com.x/com.x.Admin", "", 0};
                        };
                    },
                    "Device already managed by another MDM: com.x/com.x.Admin",
                    Step::installingApk},
        FailureCase{"InstallRefused",
                    [](FakeAdbClient& c) {
                        c.install = [](const QString&, const QString&) {
                            return InstallResult{false, QStringLiteral("Failure [X]"), 1s};
                        };
                    },
                    "Failure [X]", Step::installingApk},
        FailureCase{"InstallRefusedWithoutText",
                    [](FakeAdbClient& c) {
                        // With no text from the device the controller supplies its own sentence;
                        // the case above shows that a given text is passed on unchanged.
                        c.install = [](const QString&, const QString&) {
                            return InstallResult{false, std::nullopt, 1s};
                        };
                    },
                    "APK installation failed", Step::installingApk},
        FailureCase{
            "InstallTimedOut",
            [](FakeAdbClient& c) {
                // The return type is spelled out because a body that only throws would be deduced
                // as returning void. The expected message is built from the exception: its limit
                // in seconds, then the arguments joined with spaces.
                c.install = [](const QString&, const QString&) -> InstallResult {
                    throw AdbTimeoutException({"-s", serial, "install", "-r", "a.apk"}, 120s);
                };
            },
            "ADB command timed out after 120s: -s R58M123 install -r a.apk", Step::installingApk},
        FailureCase{"OwnerRefused",
                    [](FakeAdbClient& c) {
                        c.owner = [](const QString&, const QString&) {
                            return AdminResult{
                                false, QStringLiteral("Not allowed to set the device owner")};
                        };
                    },
                    "Not allowed to set the device owner", Step::settingDeviceOwner},
        FailureCase{"OwnerRefusedWithoutText",
                    [](FakeAdbClient& c) {
                        c.owner = [](const QString&, const QString&) {
                            return AdminResult{false, std::nullopt};
                        };
                    },
                    "Failed to set device owner", Step::settingDeviceOwner},
        FailureCase{"AdbVanishedBeforeDeveloperSettings",
                    [](FakeAdbClient& c) {
                        // Only the settings command fails, and by then the rebooting step has been
                        // published. Unlike a timeout during the IMEI read, this exception ends
                        // the run.
                        c.shell = [](const QString&, const QString& command) -> ShellResult {
                            if (command.startsWith(QLatin1String("settings")))
                                throw AdbNotFoundException();
                            // Also the answer to the IMEI query. It has no quoted digits, so the
                            // IMEI stays empty as the test body demands.
                            return {"package:", "", 0};
                        };
                    },
                    AdbNotFoundException().text(), Step::rebooting}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(AutoProvisionControllerTest, NoTemporaryFolder) {
    // The folder is looked up after the extracting step is published and before the device is
    // asked anything, which is why one running state appears but no call.
    rig->platform.temp.reset();
    run();
    EXPECT_EQ(rig->steps(), (QList<Step>{Step::extractingApk, Step::error}));
    EXPECT_EQ(state().error, QStringLiteral("Unable to get temporary directory"));
    EXPECT_TRUE(fake->calls.isEmpty());
}

TEST_F(AutoProvisionControllerTest, ForbiddenCharacterInTemporaryFolderStopsBeforeAnyCommand) {
    // The folder really exists, so only its name can stop the run. The space is allowed in an APK
    // path; the round brackets are not.
    const QString folder = rig->tempDir.filePath("Jane (Work)");
    ASSERT_TRUE(QDir().mkpath(folder));
    rig->platform.temp = folder;
    run();
    EXPECT_EQ(state().step, Step::error);
    EXPECT_EQ(state().error, QStringLiteral("Invalid APK path"));
    EXPECT_TRUE(fake->calls.isEmpty());
}

TEST_F(AutoProvisionControllerTest, MissingAssetEndsInError) {
    QFile::remove(rig->assetDir.filePath("apk/ZENTROVA.apk"));
    run();
    EXPECT_EQ(state().step, Step::error);
    ASSERT_TRUE(state().error);
    // Only the start of the text is fixed; what follows may vary. The assertion above keeps the
    // empty optional from being dereferenced.
    EXPECT_TRUE(state().error->startsWith("Unable to load asset assets/apk/ZENTROVA.apk"))
        << state().error->toStdString();
}

TEST_F(AutoProvisionControllerTest, RetryAfterErrorStartsAgainForTheSameSerial) {
    fake->owner = [](const QString&, const QString&) { return AdminResult{false, "refused"}; };
    run();
    // Drops the states of the refused run, so that index 0 below is the first state published by
    // `retry`.
    rig->states.clear();
    fake->owner = [](const QString&, const QString&) { return AdminResult{true, std::nullopt}; };
    rig->controller.retry();
    ASSERT_TRUE(rig->waitForFinalState());
    ASSERT_GE(rig->states.size(), 2);
    // `retry` first goes back to the initial state, which carries no serial, and then starts
    // again. The serial in the next state therefore has to be picked up before the reset wipes it.
    EXPECT_EQ(rig->states[0].toString(), AutoProvisionState::initial()->toString());
    EXPECT_EQ(rig->states[1].step, Step::extractingApk);
    EXPECT_EQ(rig->states[1].serial, serial);
    EXPECT_EQ(state().step, Step::success);
}

TEST_F(AutoProvisionControllerTest, RetryWithoutSerialStartsNothing) {
    rig->controller.retry();
    // Back to the initial idle instance it already holds: nothing new is published.
    EXPECT_TRUE(rig->states.isEmpty());
    EXPECT_EQ(state().step, Step::idle);
    EXPECT_TRUE(fake->calls.isEmpty());
}

TEST_F(AutoProvisionControllerTest, ResetPublishesOnlyWhenNotAlreadyInitial) {
    rig->controller.reset();
    EXPECT_TRUE(rig->states.isEmpty());
    run();
    rig->states.clear();
    // The first call leaves the success state and publishes idle; the second finds the initial
    // state in place and publishes nothing, so one entry is expected.
    rig->controller.reset();
    rig->controller.reset();
    EXPECT_EQ(rig->steps(), QList<Step>{Step::idle});
    // Compares addresses, not contents: a reset must install the shared initial instance itself,
    // as an equal copy would fail here.
    EXPECT_EQ(&state(), AutoProvisionState::initial().get());
}

struct ImeiCase {
    const char* name;
    QString dump;
    std::optional<QString> imei;
};

void PrintTo(const ImeiCase& c, std::ostream* os) { *os << c.name; }

class ImeiParsing : public testing::TestWithParam<ImeiCase> {};

TEST_P(ImeiParsing, TakesDigitsFromQuotedColumns) {
    EXPECT_EQ(parseImei(GetParam().dump), GetParam().imei);
}

// Fifteen digits are needed and later ones are dropped: 8 and 11 quoted digits make 19, of which
// the first 15 count. Fourteen give nothing. In the unclosed case 8 + 7 would make 15, but the
// last 7 lack a closing quote, so only 8 count. The non-ASCII case has fifteen digits as well and
// fails only because of their script.
INSTANTIATE_TEST_SUITE_P(
    Table, ImeiParsing,
    testing::Values(
        ImeiCase{"DeviceDump", imeiDump, QStringLiteral("354543277454868")},
        ImeiCase{"MoreThanFifteenDigits", "'1.2.3.4.5.6.7.8.' '9.0.1.2.3.4.5.6.7.8.9.'",
                 QStringLiteral("123456789012345")},
        ImeiCase{"OnlyDots", "0x00000000: 00000000 ffffffff '........' '....'", std::nullopt},
        ImeiCase{"HexColumnsIgnored",
                 "0x00000000: 00350033 00340035 00330034 00370032 00340037 '3.5.4.5.'",
                 std::nullopt},
        ImeiCase{"FourteenDigits", "'12345678901234'", std::nullopt},
        ImeiCase{"ExactlyFifteen", "'123456789012345'", QStringLiteral("123456789012345")},
        ImeiCase{"UnclosedQuoteIgnored", "'12345678' '9012345", std::nullopt},
        ImeiCase{"NonAsciiDigitsIgnored", QStringLiteral("'١٢٣٤٥٦٧٨٩٠١٢٣٤٥'"), std::nullopt},
        ImeiCase{"Empty", "", std::nullopt}),
    [](const testing::TestParamInfo<ImeiCase>& info) { return std::string(info.param.name); });

}  // namespace
