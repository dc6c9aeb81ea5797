// Whole provisioning runs against a fake adb executable: what reached ADB, in which order, and
// what the controller published.
#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include "controller_rig.h"
#include "fake_adb.h"
#include "provisioning_device.h"
#include "wait_for.h"

namespace {

using namespace ProvisioningDevice;
using Step = AutoProvisionStep;

// Runs the controller through a desktop client that launches the fake executable, so each command
// is a real process whose arguments can be read back. The constructor scripts a device on which
// the whole sequence succeeds, and a test replaces single replies with adb.on before it calls
// run(). The commands that were started then tell how far the run got; a complete one takes seven.
// recordTimeline() merges commands and published steps into one list and has to be called before
// the run.
class ProvisioningRun : public testing::Test {
protected:
    ProvisioningRun()
        : rig(std::make_unique<ControllerRig>(desktopClientRunning(adb.path(), adbPlatform))) {
        answerTheSequence(adb);
    }

    // Blocks until the task of start() has finished, so the state can be checked right afterwards.
    void run() { waitForTask(rig->controller.start(serial)); }

    // Commands and published steps in the order they happened: at every publication the
    // commands started since the last one are taken first.
    void recordTimeline() {
        QObject::connect(&rig->controller, &AutoProvisionController::stateChanged, [this] {
            takeNewCommands();
            timeline.append(toString(state().step));
        });
    }
    void takeNewCommands() {
        // The list holds all commands since the beginning, and commandsSeen marks the first one
        // not taken yet. In a successful run it goes from 0 to 3 when settingDeviceOwner is
        // published, to 5 at rebooting and to 7 at success.
        const QList<QStringList> all = adb.invocations();
        for (qsizetype index = commandsSeen; index < all.size(); ++index) {
            timeline.append(all[index].mid(2).join(' '));  // without "-s serial"
        }
        commandsSeen = all.size();
    }
    const AutoProvisionState& state() const { return rig->controller.state(); }

    // The order of these members matters: the initialiser of rig uses adb and adbPlatform, so both
    // must be built before it, and they are destroyed after it.
    FakeAdb adb;
    FakePlatform adbPlatform;
    std::unique_ptr<ControllerRig> rig;
    QStringList timeline;
    qsizetype commandsSeen = 0;
};

TEST_F(ProvisioningRun, SuccessfulRunInterleavesStepsAndCommands) {
    recordTimeline();
    run();
    // Picks up commands started after the last publication; any such command would show up behind
    // the success step.
    takeNewCommands();
    ASSERT_EQ(adb.invocations().size(), 7);
    // The path of the copied APK is not known beforehand, so it is taken from the install command,
    // checked to be a copy made for this run, and then put into the expected timeline.
    const QString installedPath = adb.invocations()[1].last();
    EXPECT_TRUE(rig->isRunCopy(installedPath)) << installedPath.toStdString();
    EXPECT_EQ(timeline,
              (QStringList{"AutoProvisionStep.extractingApk", "AutoProvisionStep.installingApk",
                           "shell dpm list-owners", "install -r " + installedPath,
                           "shell pm path com.morvell.emm", "AutoProvisionStep.settingDeviceOwner",
                           "shell dpm set-device-owner " + component,
                           "shell service call iphonesubinfo 1 s16 com.android.shell",
                           "AutoProvisionStep.rebooting",
                           "shell settings put global development_settings_enabled 0 && settings "
                           "put secure development_settings_enabled 0",
                           "reboot", "AutoProvisionStep.success"}));
    for (const QStringList& args : adb.invocations()) EXPECT_EQ(args.mid(0, 2), onDevice({}));
    for (const AutoProvisionState& published : rig->states) EXPECT_EQ(published.serial, serial);
    // Index 3 is the rebooting state. The IMEI query has already run by then, as the timeline
    // shows, yet the value is published only with the final state.
    EXPECT_EQ(rig->states[3].imei, std::nullopt);
    EXPECT_EQ(state().imei, QStringLiteral("354543277454868"));
}

// One changed reply and the end it leads to. args may be just the start of a command: "install"
// also matches "install -r" with its path. commandsRun shows where the run stopped: 1 after the
// owner check, 2 after the install, 3 after the package check, 4 after the owner command and 7 at
// the end.
struct RunCase {
    const char* name;
    QStringList args;  // after "-s serial"
    FakeAdb::Reply reply;
    Step finalStep;
    std::optional<QString> error;
    qsizetype commandsRun;
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

// Only the parameter interface is added, because TestWithParam would bring in testing::Test a
// second time.
class ProvisioningRunOutcome : public ProvisioningRun,
                               public testing::WithParamInterface<RunCase> {};

TEST_P(ProvisioningRunOutcome, EndsAsTheDeviceAnswered) {
    // Replaces the reply set by the fixture's constructor, so it has to come before run().
    adb.on(onDevice(GetParam().args), GetParam().reply);
    run();
    EXPECT_EQ(state().step, GetParam().finalStep);
    EXPECT_EQ(state().error, GetParam().error);
    EXPECT_EQ(state().serial, serial);
    EXPECT_EQ(adb.invocations().size(), GetParam().commandsRun);
}

// The text of an answer can outweigh its exit code: an install without the word Success fails,
// while "Active admin set" passes with exit code 1. Without any output the message is built from
// the exit code. An unreadable IMEI or refused developer settings do not stop the run, so all
// seven commands are still sent.
INSTANTIATE_TEST_SUITE_P(
    Table, ProvisioningRunOutcome,
    testing::Values(
        RunCase{"OtherOwner",
                {"shell", "dpm", "list-owners"},
                {.stdOut = "Device Owner: admin=ComponentInfo{com.other/com.other.Admin}\n"},
                Step::error,
                "Device already managed by another MDM: com.other/com.other.Admin",
                1},
        RunCase{"DeviceOffline",
                {"shell", "dpm", "list-owners"},
                {.exitCode = 1, .stdErr = "error: device offline\n"},
                Step::error,
                "Unable to verify MDM state: error: device offline",
                1},
        RunCase{"InstallRefused",
                {"install"},
                {.exitCode = 1, .stdErr = "Failure [INSTALL_FAILED_VERSION_DOWNGRADE]\n"},
                Step::error,
                "Failure [INSTALL_FAILED_VERSION_DOWNGRADE]",
                2},
        RunCase{"InstallWithoutSuccessWord",
                {"install"},
                {.stdOut = "Performing Streamed Install\n"},
                Step::error,
                "Performing Streamed Install",
                2},
        RunCase{"InstallFailedSilently",
                {"install"},
                {.exitCode = 1},
                Step::error,
                "Install failed with exit code 1",
                2},
        RunCase{"PackageMissingAfterInstall",
                {"shell", "pm", "path"},
                {.exitCode = 1},
                Step::error,
                "Installation completed but com.morvell.emm was not found on device",
                3},
        RunCase{
            "OwnerRefused",
            {"shell", "dpm", "set-device-owner"},
            {.exitCode = 255,
             .stdErr = "java.lang.IllegalStateException: Not allowed to set the device owner "
                       "because there are already some accounts on the device\n"},
            Step::error,
            "java.lang.IllegalStateException: Not allowed to set the device owner because there "
            "are already some accounts on the device",
            4},
        RunCase{"OwnerActiveAdminDespiteExitCode",
                {"shell", "dpm", "set-device-owner"},
                {.exitCode = 1, .stdErr = "Active admin set to component"},
                Step::success,
                std::nullopt,
                7},
        RunCase{"ImeiUnreadable",
                {"shell", "service"},
                {.exitCode = 1, .stdOut = "Result: Parcel(ffffffff '....')"},
                Step::success,
                std::nullopt,
                7},
        RunCase{"DeveloperSettingsRefused",
                {"shell", "settings"},
                {.exitCode = 255, .stdErr = "Permission denial"},
                Step::success,
                std::nullopt,
                7}),
    [](const testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// The reboot's 5 s limit is the one slow case kept: a device that never answers the reboot.
TEST_F(ProvisioningRun, HangingRebootStillEndsInSuccess) {
    adb.on(onDevice({"reboot"}), {.hang = true});
    run();
    EXPECT_EQ(state().step, Step::success);
    // The reboot was sent, and nothing was sent after it timed out.
    EXPECT_EQ(adb.invocations().last(), onDevice({"reboot"}));
}

TEST_F(ProvisioningRun, RetryAfterFailureRunsTheWholeSequenceAgain) {
    adb.on(onDevice({"install"}), {.exitCode = 1, .stdErr = "Failure [X]"});
    run();
    ASSERT_EQ(state().step, Step::error);
    adb.on(onDevice({"install"}), {.stdOut = "Success"});
    // Forgets the states of the failed run, so that steps() below lists only those of the retry,
    // beginning with idle.
    rig->states.clear();
    rig->controller.retry();
    ASSERT_TRUE(rig->waitForFinalState());
    EXPECT_EQ(rig->steps(),
              (QList<Step>{Step::idle, Step::extractingApk, Step::installingApk,
                           Step::settingDeviceOwner, Step::rebooting, Step::success}));
    // The failed run sent the owner check and the install; the retry starts over with the owner
    // check and sends all seven.
    EXPECT_EQ(adb.invocations().size(), 2 + 7);
}

// Nothing cancels a run, so a run may outlast its controller: the step under way finishes,
// then the run stops without touching the controller again.
TEST_F(ProvisioningRun, RunOutlivingItsControllerStopsQuietly) {
    using namespace std::chrono_literals;
    // The delay keeps the owner check open long enough for the controller to be destroyed in the
    // middle of the run.
    adb.on(onDevice({"shell", "dpm", "list-owners"}), {.stdOut = "no owners", .delay = 300ms});
    // A controller of its own, because the one in the rig cannot be destroyed early. The services
    // it borrows belong to the rig and outlive the run.
    auto controller =
        std::make_unique<AutoProvisionController>(rig->service, rig->platform, rig->assets);
    QCoro::Task<> run = controller->start(serial);  // now waiting for the owner check
    controller.reset();
    // The task is held by the test and not by the controller, so the run can still be awaited to
    // its end.
    waitForTask(std::move(run));
    // All three commands belong to the installing step, which is completed; the owner command of
    // the next step must not appear.
    ASSERT_EQ(adb.invocations().size(), 3);  // owner check, install, confirmation
    EXPECT_EQ(adb.invocations().last(), onDevice({"shell", "pm", "path", "com.morvell.emm"}));
}

}  // namespace
