// The shipped zentrova_provision as a script and a technician at a terminal use it: a fake adb
// first on PATH answers and records every command, a fake adb server pushes the device lists,
// Ctrl-C goes to the program's process group. No display is needed.
#include "provision_program.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <algorithm>

#include "fake_adb.h"
#include "fake_adb_server.h"
#include "https_test_server.h"
#include "process_guard.h"
#include "provisioning_device.h"

using namespace std::chrono_literals;

namespace {

using ProvisioningDevice::answerTheSequence;
using ProvisioningDevice::onDevice;

const QString imei = ProvisioningDevice::imei;
// Two lines and a final line break, as the command would print them. The JSON line is expected to
// hold both lines with only the outer white space trimmed.
const QByteArray accountsRefusal =
    "Exception occurred while executing 'set-device-owner':\n"
    "java.lang.IllegalStateException: Not allowed to set the device owner because there are "
    "already some accounts on the device\n";

// Each test gets its own fake adb, server and program. One-shot commands read the device list that
// list() scripts, whereas watch takes its lists from server.publish(), so a test has to feed the
// source its command uses.
class ProvisionProgramTest : public ::testing::Test {
protected:
    // The listening check comes first because the port is passed on below, and a fatal failure
    // here keeps the test body from running. The folder and the variable must be in place before
    // the program starts; tests that create further programs copy both by hand.
    void SetUp() override {
        ASSERT_TRUE(server.isListening());
        program.toolsFolder = adb.folder();
        program.environment.insert(QStringLiteral("ANDROID_ADB_SERVER_PORT"),
                                   QString::number(server.serverPort()));
    }

    void list(const QByteArray& lines) {
        adb.on({"devices"}, {.stdOut = "List of devices attached\n" + lines});
    }
    // Call this after answerTheSequence() for the same device, so that the refusal takes the place
    // of the sequence's own answer. Calling answerTheSequence() again afterwards lifts the
    // refusal, which the watch test uses for a removed account.
    void refuseOwner(const QString& device) {
        adb.on(onDevice(device, {"shell", "dpm", "set-device-owner"}),
               {.exitCode = 255, .stdErr = accountsRefusal});
    }

    // The steps of `serial` in the JSON Lines, in order.
    QStringList stepsOf(const QString& serial) const {
        // The output is read anew on each call, so polling this method sees lines as they arrive.
        // Filtering by serial also makes the order meaningful, since parallel runs mix their
        // lines.
        QStringList steps;
        for (const QJsonObject& line : program.jsonLines()) {
            if (line["serial"].toString() == serial) steps.append(line["step"].toString());
        }
        return steps;
    }
    QJsonObject lastLineOf(const QString& serial) const {
        // Stays an empty object when the serial has no line; its members then read as empty
        // strings instead of failing at once.
        QJsonObject last;
        for (const QJsonObject& line : program.jsonLines()) {
            if (line["serial"].toString() == serial) last = line;
        }
        return last;
    }
    // Whether a JSON line of `serial` with `step` was written, within the limit.
    bool showsStep(const QString& serial, const QString& step, int times = 1) {
        // At least, not exactly: the count may already have passed the wanted number when the poll
        // looks. With the default of 1, a step shown earlier satisfies the wait immediately, so
        // waiting for a repeated step needs a higher number.
        return waitUntil([&] { return stepsOf(serial).count(step) >= times; });
    }
    bool errShows(const QString& text) {
        // Text already written counts too. Waiting twice for the same message would therefore not
        // wait for a second occurrence.
        return waitUntil([&] { return program.err().contains(text); });
    }
    // The first three arguments are compared, for example "-s", "R58M123", "install", and whatever
    // follows is ignored. The command has to be a single word: a longer one would make the
    // expected list longer than three and never match.
    qsizetype commandsOf(const QString& device, const QString& command) const {
        const QList<QStringList> all = adb.invocations();
        return std::count_if(all.begin(), all.end(), [&](const QStringList& args) {
            return args.mid(0, 3) == onDevice(device, {command});
        });
    }
    // Whether every adb command the program started has ended.
    bool noAdbCommandRuns() const {
        // True as well when no command was ever started, so callers first make sure that the
        // command they care about was reached.
        const QList<FakeAdb::Invocation> runs = adb.invocationRecords();
        return std::none_of(runs.begin(), runs.end(),
                            [](const FakeAdb::Invocation& run) { return processRuns(run.pid); });
    }
    // The record's rows, each as serial, IMEI, outcome and failed step.
    QList<QStringList> recordSummary() const {
        // Takes columns 2 to 5 of each row. A record that does not exist gives no rows, the same
        // as an empty one; a test that must tell these apart asks program.record() itself.
        QList<QStringList> rows;
        for (const QStringList& row : program.record().value_or(RecordFile()).rows) {
            rows.append(row.mid(2, 4));
        }
        return rows;
    }

    // Members are destroyed in reverse order, so the program goes before the server and the fake
    // adb it depends on. Keep it declared last.
    FakeAdb adb;
    FakeAdbServer server;
    ProvisionProgram program{QStringLiteral(ZENTROVA_BUNDLE_DIR "/zentrova_provision")};
};

TEST_F(ProvisionProgramTest, DevicesListsEachDeviceWithItsCardLabel) {
    list("R58M123\tdevice\n192.168.1.20:5555\toffline\nZX1\tunauthorized\nemulator-5554\thost\n");
    ASSERT_TRUE(program.run({"devices"})) << program.err().toStdString();
    EXPECT_EQ(program.exitCode(), 0) << program.err().toStdString();
    EXPECT_EQ(program.out(),
              "R58M123\tConnected\n192.168.1.20:5555\tOffline\nZX1\tUnauthorized\n"
              "emulator-5554\tUnknown\n");
    // The count goes to standard error, which leaves standard output with nothing but the listing
    // for a script to read.
    EXPECT_EQ(program.errLines(), QStringList{"4 devices found"});
}

TEST_F(ProvisionProgramTest, DevicesAsJsonIsOneArrayOfSerialAndStatus) {
    list("R58M123\tdevice\nZX1\tunauthorized\n");
    ASSERT_TRUE(program.run({"devices", "--json"}));
    EXPECT_EQ(program.exitCode(), 0) << program.err().toStdString();
    ASSERT_EQ(program.outLines().size(), 1);
    const QJsonArray listing = QJsonDocument::fromJson(program.out().toUtf8()).array();
    // Comparing parsed values ignores the order of the members within each object, but not the
    // order of the devices.
    EXPECT_EQ(listing, (QJsonArray{QJsonObject{{"serial", "R58M123"}, {"status", "online"}},
                                   QJsonObject{{"serial", "ZX1"}, {"status", "unauthorized"}}}));
    EXPECT_EQ(program.errLines(), QStringList{"2 devices found"});
}

// One device provisioned and one refused, side by side: JSON Lines for each state, exit 1, and
// a row of each in the record.
TEST_F(ProvisionProgramTest, RunAllProvisionsEveryConnectedDeviceAndReportsEachOutcome) {
    // The unauthorized device gets no scripted answers, because run --all is expected to pass it
    // over without a failure: the summary below counts two devices, not three.
    list("R58M123\tdevice\nZX1\tunauthorized\nEMU77\tdevice\n");
    answerTheSequence(adb, "R58M123");
    answerTheSequence(adb, "EMU77");
    refuseOwner("EMU77");
    // The result is 1 although one phone succeeded: a single failed device decides the exit code
    // of the whole run.
    ASSERT_TRUE(program.run({"run", "--all", "--json"}, 60s)) << program.err().toStdString();
    EXPECT_EQ(program.exitCode(), 1) << program.err().toStdString();

    EXPECT_EQ(stepsOf("R58M123"), (QStringList{"extractingApk", "installingApk",
                                               "settingDeviceOwner", "rebooting", "success"}));
    EXPECT_EQ(stepsOf("EMU77"),
              (QStringList{"extractingApk", "installingApk", "settingDeviceOwner", "error"}));
    EXPECT_TRUE(stepsOf("ZX1").isEmpty()) << "an unauthorized device is not Connected";
    const QJsonObject provisioned = lastLineOf("R58M123");
    EXPECT_EQ(provisioned["imei"].toString(), imei);
    EXPECT_TRUE(provisioned["error"].isNull());
    EXPECT_TRUE(provisioned["cause"].isNull());
    EXPECT_EQ(provisioned["recorded"], QJsonValue(true));
    const QJsonObject refused = lastLineOf("EMU77");
    EXPECT_TRUE(refused["imei"].isNull());
    EXPECT_EQ(refused["error"].toString(), QString::fromUtf8(accountsRefusal).trimmed());
    EXPECT_TRUE(refused["cause"].toString().contains("Remove every account"))
        << refused["cause"].toString().toStdString();
    EXPECT_EQ(refused["recorded"], QJsonValue(true));
    EXPECT_EQ(refused["failedStep"].toString(), "settingDeviceOwner");
    EXPECT_TRUE(provisioned["failedStep"].isNull());
    for (const QJsonObject& line : program.jsonLines()) {
        // The sorted key list is checked on every line, so a script finds the same seven members
        // whatever the step, with null where there is no value.
        EXPECT_EQ(line.keys(), (QStringList{"cause", "error", "failedStep", "imei", "recorded",
                                            "serial", "step"}));
    }

    // The two runs go on side by side and either may finish first, so the rows are sorted before
    // comparing. EMU77 then comes ahead of R58M123.
    QList<QStringList> rows = recordSummary();
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (QList<QStringList>{{"EMU77", "", "error", "settingDeviceOwner"},
                                        {"R58M123", imei, "success", ""}}));
    EXPECT_EQ(program.errLines().last(), "1 provisioned, 1 failed");
}

// Two listed devices that report one serial cannot be told apart with -s: neither is ever
// asked, each fails with the window's words, and the others run.
TEST_F(ProvisionProgramTest, RunAllNeverAsksDevicesThatShareASerial) {
    list("0123456789ABCDEF\tdevice\nR58M123\tdevice\n0123456789ABCDEF\tdevice\n");
    answerTheSequence(adb, "R58M123");
    // The shared serial would answer properly if asked. The refusal expected below therefore comes
    // from the program's own check of the list and not from a missing answer.
    answerTheSequence(adb, "0123456789ABCDEF");
    ASSERT_TRUE(program.run({"run", "--all"}, 60s)) << program.err().toStdString();
    EXPECT_EQ(program.exitCode(), 1) << program.err().toStdString();

    const QString refusal =
        "0123456789ABCDEF  failed  Another connected device reports the same "
        "serial. Unplug one of them, then retry.";
    // Two identical lines, one for each listed device, and the summary counts both as failed.
    // Neither gets a row in the record, since no run was started for them.
    EXPECT_EQ(program.outLines().count(refusal), 2) << program.out().toStdString();
    EXPECT_TRUE(program.outLines().contains("R58M123  provisioned  IMEI " + imei));
    for (const QStringList& args : adb.invocations()) {
        // Index 1 holds the serial in commands of the form "-s", serial, and so on. For shorter
        // ones such as "version", value() returns an empty string instead of reading past the end.
        EXPECT_NE(args.value(1), "0123456789ABCDEF") << args.join(' ').toStdString();
    }
    EXPECT_EQ(recordSummary(), (QList<QStringList>{{"R58M123", imei, "success", ""}}));
    EXPECT_EQ(program.errLines().last(), "1 provisioned, 2 failed");
}

// Sixteen run at a time, as in the window: the seventeenth says it waits, and starts only
// once one of the first has ended.
TEST_F(ProvisionProgramTest, RunAllKeepsSixteenAtATimeAndSaysTheOthersWait) {
    QByteArray listing;
    QStringList serials;
    // Serials are padded to two digits, D01 to D17. The first sixteen are scripted with a delay of
    // 1500 ms so that they are still busy when the seventeenth comes up; D17 has none, as only its
    // start matters.
    for (int n = 1; n <= 17; ++n) {
        serials.append(QStringLiteral("D%1").arg(n, 2, 10, QChar(u'0')));
        listing += serials.last().toUtf8() + "\tdevice\n";
        answerTheSequence(adb, serials.last(), imei, n <= 16 ? 1500ms : 0ms);
    }
    list(listing);
    ASSERT_TRUE(program.run({"run", "--all"}, 120s)) << program.err().toStdString();
    EXPECT_EQ(program.exitCode(), 0) << program.err().toStdString();

    const QStringList lines = program.outLines();
    const qsizetype waits = lines.indexOf("D17  Waiting...");
    const qsizetype starts = lines.indexOf("D17  Extracting APK from assets...");
    const auto firstEnd = std::find_if(lines.begin(), lines.end(), [](const QString& line) {
        return line.endsWith("  provisioned  IMEI " + imei);
    });
    // Both positions are checked before they are compared, as a missing line would make the
    // comparisons misleading. Should D17 never start, its index is -1 and the next expectation
    // fails.
    ASSERT_NE(waits, -1) << program.out().toStdString();
    ASSERT_NE(firstEnd, lines.end());
    EXPECT_LT(waits, starts);
    // The iterator is turned into an index to compare it with the start of D17. Output order
    // stands in for time here: the start must come after the first line that reports a finished
    // phone.
    EXPECT_GT(starts, firstEnd - lines.begin()) << program.out().toStdString();
    for (int n = 1; n <= 16; ++n) {
        // The list counts from 0, so n = 1 looks up D01. None of the sixteen may have been told to
        // wait.
        EXPECT_FALSE(lines.contains(serials[n - 1] + "  Waiting...")) << n;
    }
    EXPECT_EQ(recordSummary().size(), 17);
    EXPECT_EQ(program.errLines().last(), "17 provisioned, 0 failed");
}

TEST_F(ProvisionProgramTest, RunOfANamedDeviceWritesALinePerStep) {
    // The second device is attached and Connected too, so the missing install below shows that the
    // named serial limits the run.
    list("R58M123\tdevice\nEMU77\tdevice\n");
    answerTheSequence(adb, "R58M123");
    ASSERT_TRUE(program.run({"run", "R58M123"}, 60s));
    EXPECT_EQ(program.exitCode(), 0) << program.err().toStdString();
    EXPECT_EQ(
        program.outLines(),
        (QStringList{"R58M123  Extracting APK from assets...",
                     "R58M123  Installing APK on device...", "R58M123  Setting device owner...",
                     "R58M123  Rebooting device...", "R58M123  provisioned  IMEI " + imei}));
    EXPECT_EQ(program.errLines().last(), "1 provisioned, 0 failed");
    EXPECT_EQ(commandsOf("EMU77", "install"), 0) << "only the named device";
}

// A phone this tool provisioned before, run again after its reboot: Android refuses to set the
// owner it already has, and the run ends where it wants the phone, as a success.
TEST_F(ProvisionProgramTest, APhoneTheAgentAlreadyOwnsIsProvisionedAgain) {
    list("R58M123\tdevice\n");
    answerTheSequence(adb, "R58M123");
    // The owner list writes the receiver's class in the short form with a leading dot, the refusal
    // below writes it in full. Both name the same component, and the run has to take them as the
    // agent's own. These answers follow answerTheSequence() in order to replace its defaults.
    adb.on(onDevice("R58M123", {"shell", "dpm", "list-owners"}),
           {.stdOut = "User 0: admin=com.morvell.emm/.receiver.DeviceOwnerReceiver,DeviceOwner,"
                      "Affiliated\n"});
    adb.on(
        onDevice("R58M123", {"shell", "dpm", "set-device-owner"}),
        {.exitCode = 255,
         .stdErr = "Exception occurred while executing 'set-device-owner':\n"
                   "java.lang.IllegalStateException: Trying to set the device owner "
                   "(ComponentInfo{com.morvell.emm/com.morvell.emm.receiver.DeviceOwnerReceiver})"
                   ", but device owner (ComponentInfo{com.morvell.emm/"
                   "com.morvell.emm.receiver.DeviceOwnerReceiver}) is already set.\n"});
    ASSERT_TRUE(program.run({"run", "R58M123"}, 60s)) << program.err().toStdString();
    EXPECT_EQ(program.exitCode(), 0) << program.out().toStdString();
    EXPECT_EQ(program.outLines().last(), "R58M123  provisioned  IMEI " + imei);
    EXPECT_FALSE(program.out().contains("factory reset"));
    EXPECT_EQ(commandsOf("R58M123", "reboot"), 1) << "the run went on to the end";
    EXPECT_EQ(recordSummary(), (QList<QStringList>{{"R58M123", imei, "success", ""}}));
}

// A second run aimed at a phone another process is provisioning sends it nothing and says so;
// it is no run of the record.
TEST_F(ProvisionProgramTest, APhoneIsProvisionedByOneRunAtATimeAcrossProcesses) {
    list("R58M123\tdevice\n");
    // The delay of two seconds keeps the first run busy while the second program is started
    // against the same phone.
    answerTheSequence(adb, "R58M123", imei, 2s);
    program.start({"run", "R58M123"});
    // The second program may start only after the first has visibly begun. Otherwise either of
    // them could get the phone, and the expectations below name the first as the winner.
    ASSERT_TRUE(
        waitUntil([&] { return program.out().contains("R58M123  Installing APK on device..."); }));

    ProvisionProgram second{QStringLiteral(ZENTROVA_BUNDLE_DIR "/zentrova_provision")};
    second.toolsFolder = adb.folder();
    second.environment = program.environment;  // the same user: home, support folder, server
    ASSERT_TRUE(second.run({"run", "R58M123"}, 60s));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_EQ(second.outLines(),
              QStringList{"R58M123  failed  This phone is being provisioned by another window or "
                          "station."});
    EXPECT_EQ(second.errLines().filter("provisioning record"), QStringList())
        << "a run that never started is no row the record misses";

    // The first run must come through untouched: it succeeds, and one install and one reboot in
    // total show that the second program sent neither.
    ASSERT_TRUE(program.waitForExit(60s));
    EXPECT_EQ(program.exitCode(), 0) << program.err().toStdString();
    EXPECT_EQ(commandsOf("R58M123", "install"), 1);
    EXPECT_EQ(commandsOf("R58M123", "reboot"), 1);
    EXPECT_EQ(recordSummary(), (QList<QStringList>{{"R58M123", imei, "success", ""}}));
}

// A program that crashed mid-run leaves its phone free for the next run.
TEST_F(ProvisionProgramTest, ACrashedRunLeavesItsPhoneFree) {
    list("R58M123\tdevice\n");
    answerTheSequence(adb, "R58M123");
    // Replaces the install answer of the sequence with one that never returns, so the crash is
    // certain to hit a run in progress.
    adb.on(onDevice("R58M123", {"install"}), {.hang = true});
    ProcessGuard leftovers;  // the crashed program's hanging install
    program.start({"run", "R58M123"});
    ASSERT_TRUE(
        waitUntil([&] { return program.out().contains("R58M123  Installing APK on device..."); }));
    // The step's line is not yet proof that the command has started. Waiting for the recorded
    // invocation makes sure that there is an install process whose id can be collected after the
    // crash.
    ASSERT_TRUE(waitUntil([&] { return commandsOf("R58M123", "install") == 1; }));
    program.crash();
    ASSERT_TRUE(program.waitForExit(30s));
    for (const FakeAdb::Invocation& run : adb.invocationRecords()) leftovers.add(run.pid);

    // Scripts the sequence again, which replaces the hanging install so that the next program can
    // finish.
    answerTheSequence(adb, "R58M123");
    ProvisionProgram next{QStringLiteral(ZENTROVA_BUNDLE_DIR "/zentrova_provision")};
    next.toolsFolder = adb.folder();
    next.environment = program.environment;
    ASSERT_TRUE(next.run({"run", "R58M123"}, 60s));
    EXPECT_EQ(next.exitCode(), 0) << next.out().toStdString() << next.err().toStdString();
    EXPECT_EQ(next.outLines().last(), "R58M123  provisioned  IMEI " + imei);
}

// A record that cannot be written is said at once, with its path and why, and the program ends
// with 1: a bench must not hand over a record with rows missing.
TEST_F(ProvisionProgramTest, ARecordThatCannotBeWrittenIsSaidAndEndsWithOne) {
    list("R58M123\tdevice\n");
    answerTheSequence(adb, "R58M123");
    const QString support = program.home() + "/.local/share/Morvell/ZENTROVA MDM";
    // A folder is created at the very path of the record file. It cannot be opened for writing as
    // a file, so saving fails while the rest of the support folder stays usable.
    ASSERT_TRUE(QDir().mkpath(support + "/provisioning-record.csv"));
    ASSERT_TRUE(program.run({"run", "R58M123"}, 60s));
    EXPECT_EQ(program.exitCode(), 1) << program.err().toStdString();
    // The phone itself is still reported as provisioned. The exit code of 1 comes from the missing
    // row alone.
    EXPECT_EQ(program.outLines().last(), "R58M123  provisioned  IMEI " + imei);
    const QStringList said = program.errLines().filter("provisioning record");
    // Two messages are expected: one when the row could not be saved, with path and reason, and
    // one that says runs are missing from the record.
    ASSERT_EQ(said.size(), 2) << program.err().toStdString();
    EXPECT_TRUE(said[0].startsWith("Not saved to the provisioning record: Unable to "));
    EXPECT_TRUE(said[0].contains(support + "/provisioning-record.csv: ")) << said[0].toStdString();
    EXPECT_TRUE(said[1].startsWith("Runs are missing from the provisioning record: "));
}

TEST_F(ProvisionProgramTest, AFailureReadsAsItsCause) {
    list("EMU77\tdevice\n");
    answerTheSequence(adb, "EMU77");
    refuseOwner("EMU77");
    ASSERT_TRUE(program.run({"run", "EMU77"}, 60s));
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_EQ(program.outLines().last(),
              "EMU77  failed  The phone has an account signed in (such as a Google account), so "
              "Android refuses a device owner. Remove every account under Settings > Accounts, or "
              "factory reset the phone and skip adding accounts, then retry.");
}

// Each refusal comes before anything reaches a device, with its exit code and one line.
struct RefusalCase {
    const char* name;
    QStringList arguments;
    // The listing is scripted for each case, even where the refusal should come before adb is
    // asked for it; the listsDevices flag then tells whether it was.
    QByteArray listing;  // what `adb devices` answers
    int exitCode;
    QString message;
    bool listsDevices;  // whether `adb devices` ran before the refusal
};

// The base fixture is already a gtest Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class ProgramRefusal : public ProvisionProgramTest,
                       public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ProgramRefusal, EndsWithItsCodeAndOneLine) {
    list(GetParam().listing);
    ASSERT_TRUE(program.run(GetParam().arguments));
    EXPECT_EQ(program.exitCode(), GetParam().exitCode) << program.err().toStdString();
    EXPECT_EQ(program.errLines(), QStringList{GetParam().message});
    EXPECT_TRUE(program.out().isEmpty());
    QList<QStringList> expected;
    if (GetParam().listsDevices) expected.append(QStringList{"devices"});
    QList<QStringList> ran = adb.invocations();
    // What is left must be exactly one "devices" call or nothing at all, so a command sent to a
    // device before the refusal would fail the comparison.
    ran.removeAll(QStringList{"version"});  // the search for ADB
    EXPECT_EQ(ran, expected);
}

// One bad serial refuses the whole run: with R58M123 attached and ZX9 not, the first phone is left
// alone as well. Cases marked false are decided from the arguments alone, while those marked true
// need the device list to know the state.
INSTANTIATE_TEST_SUITE_P(
    Refusals, ProgramRefusal,
    ::testing::Values(
        RefusalCase{"UnknownOption",
                    {"devices", "--verbose"},
                    "",
                    2,
                    "Unknown option: \"--verbose\". See zentrova_provision --help.",
                    false},
        RefusalCase{"SerialAgainstTheInputRules",
                    {"run", "R58M123;reboot"},
                    "R58M123\tdevice\n",
                    2,
                    "Invalid device serial: \"R58M123;reboot\". See zentrova_provision --help.",
                    false},
        RefusalCase{"SerialNotAttached",
                    {"run", "R58M123", "ZX9"},
                    "R58M123\tdevice\n",
                    2,
                    "Device ZX9 is not attached",
                    true},
        RefusalCase{"SerialNotConnected",
                    {"run", "ZX1"},
                    "ZX1\tunauthorized\n",
                    2,
                    "Device ZX1 is Unauthorized, not Connected",
                    true},
        RefusalCase{"RunAllWithNothingToDo",
                    {"run", "--all"},
                    "ZX1\tunauthorized\n",
                    2,
                    "No Connected device to provision",
                    true},
        RefusalCase{"RunWithNothingNamed",
                    {"run"},
                    "R58M123\tdevice\n",
                    2,
                    "run needs --all or the serials of the devices. See zentrova_provision --help.",
                    false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProvisionProgramTest, AnAdbThatDoesNotRunEndsWithThree) {
    FakeAdb broken;
    // The empty argument list answers whatever command is sent, so the very first "version" check
    // already fails with this code and text.
    broken.on({}, {.exitCode = 127, .stdErr = "error while loading shared libraries\n"});
    ASSERT_TRUE(program.run({"run", "--all", "--adb", broken.path()}));
    EXPECT_EQ(program.exitCode(), 3);
    EXPECT_EQ(program.errLines(), (QStringList{"No usable ADB at \"" + broken.path() +
                                                   "\": it must run and answer \"adb version\".",
                                               "error while loading shared libraries"}))
        << "and then its own words";
    EXPECT_EQ(broken.invocations(), QList<QStringList>{{"version"}});
    // The adb named by the option is used in place of the one on PATH: a failure does not make the
    // program fall back to the other.
    EXPECT_TRUE(adb.invocations().isEmpty());
}

// A program that runs and exits 0 is not ADB for that: it must answer `version` as ADB does.
TEST_F(ProvisionProgramTest, AnAdbOptionNamingAnotherProgramEndsWithThree) {
    FakeAdb impostor;
    impostor.on({"version"}, {.stdOut = "true (GNU coreutils) 9.1\n"});
    ASSERT_TRUE(program.run({"devices", "--adb", impostor.path()}));
    EXPECT_EQ(program.exitCode(), 3);
    // One line only, as this program wrote nothing to standard error that could be passed on. With
    // the broken adb above, its own words follow as a second line.
    EXPECT_EQ(program.errLines(), QStringList{"No usable ADB at \"" + impostor.path() +
                                              "\": it must run and answer \"adb version\"."});
    EXPECT_EQ(impostor.invocations(), QList<QStringList>{{"version"}});
}

// A broken ADB (a foreign service on its server's port) is no empty hub: its own words, exit 3.
TEST_F(ProvisionProgramTest, AnAdbThatCannotListEndsWithThreeAndItsOwnWords) {
    adb.on({"devices"}, {.exitCode = 1,
                         .stdErr = "adb: error: protocol fault (couldn't read status): Success\n"});
    for (const QStringList& arguments : {QStringList{"devices"}, QStringList{"run", "--all"}}) {
        // A new program object for each command keeps the output and exit code of one attempt out
        // of the next.
        ProvisionProgram attempt{QStringLiteral(ZENTROVA_BUNDLE_DIR "/zentrova_provision")};
        attempt.toolsFolder = adb.folder();
        attempt.environment = program.environment;
        ASSERT_TRUE(attempt.run(arguments));
        EXPECT_EQ(attempt.exitCode(), 3) << arguments.join(' ').toStdString();
        EXPECT_EQ(attempt.errLines(),
                  QStringList{"adb: error: protocol fault (couldn't read status): Success"});
        EXPECT_TRUE(attempt.out().isEmpty());
    }
}

TEST_F(ProvisionProgramTest, AnAnnouncedNewerReleaseEndsWithFourBeforeAnyAdb) {
    // GTEST_SKIP leaves the test at once, so nothing below runs without certificates.
    if (!TestCertificates::shared().isValid()) GTEST_SKIP() << "needs the openssl command";
    HttpsTestServer updates(TestCertificates::shared().server,
                            TestCertificates::shared().serverKey);
    CannedResponse document;
    document.contentType = "application/json";
    document.body = R"({"version":"9.9.9","download_url":"https://localhost/zentrova-9.9.9.exe"})";
    updates.routes.insert("/api/version.json", document);
    QTemporaryDir folder;
    // The authority is handed to the program as a file. It has to be closed before the start,
    // because buffered bytes might otherwise not be on disk yet, and the temporary folder must
    // live until the program has ended.
    QFile authority(folder.filePath("ca.pem"));
    ASSERT_TRUE(authority.open(QIODevice::WriteOnly));
    authority.write(TestCertificates::shared().authority.toPem());
    authority.close();
    // A Connected device with a full set of answers is offered on purpose. If the program went on
    // despite the new release, its commands would show in the invocations and its run in the
    // record.
    list("R58M123\tdevice\n");
    answerTheSequence(adb);

    ASSERT_TRUE(program.run({"run", "--all", "--update-host",
                             QStringLiteral("https://localhost:%1").arg(updates.serverPort()),
                             "--update-ca", authority.fileName()}));
    EXPECT_EQ(program.exitCode(), 4) << program.err().toStdString();
    EXPECT_EQ(program.errLines(),
              QStringList{"A new version 9.9.9 is required: https://localhost/zentrova-9.9.9.exe"});
    // Exactly one request: the announcement is read, but the download address in it is only shown
    // to the user and not fetched.
    EXPECT_EQ(updates.requestedPaths, QStringList{"/api/version.json"});
    EXPECT_TRUE(adb.invocations().isEmpty()) << "nothing touched ADB";
    EXPECT_FALSE(program.record().has_value());
}

TEST_F(ProvisionProgramTest, HelpAndVersion) {
    ASSERT_TRUE(program.run({"--version"}));
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(program.out(), "zentrova_provision 1.0.4\n");
    ProvisionProgram help{QStringLiteral(ZENTROVA_BUNDLE_DIR "/zentrova_provision")};
    ASSERT_TRUE(help.run({"--help"}));
    EXPECT_EQ(help.exitCode(), 0);
    EXPECT_TRUE(help.out().startsWith("Usage: zentrova_provision COMMAND [OPTIONS]\n"));
    EXPECT_TRUE(help.out().contains("Exit codes:"));
}

// Station mode: each device once, as it becomes Connected, until Ctrl-C.
TEST_F(ProvisionProgramTest, WatchProvisionsEachDeviceOnceAsItBecomesConnected) {
    // The answers are scripted before the start, since a station begins a run on its own as soon
    // as a device appears.
    for (const char* device : {"R58M123", "ZX1", "EMU77"}) answerTheSequence(adb, device);
    program.start({"watch", "--json"});
    // Nothing is published until the station says it is watching, so that the first device is a
    // real arrival and not part of the initial state.
    ASSERT_TRUE(errShows("Watching for devices. Press Ctrl-C to stop."))
        << program.err().toStdString();

    // Plugged in after the start.
    server.publish("R58M123\tdevice\n");
    ASSERT_TRUE(showsStep("R58M123", "success")) << program.err().toStdString();
    // Plugged in unauthorized, then allowed by the technician.
    server.publish("R58M123\tdevice\nZX1\tunauthorized\n");
    server.publish("R58M123\tdevice\nZX1\tdevice\n");
    ASSERT_TRUE(showsStep("ZX1", "success"));
    // The first one reboots at the end of its run and comes back.
    server.publish("ZX1\tdevice\n");
    server.publish("R58M123\toffline\nZX1\tdevice\n");
    server.publish("R58M123\tdevice\nZX1\tdevice\n");
    // A device plugged in after the reboot: its run starts only once the listings before it
    // were taken.
    server.publish("R58M123\tdevice\nZX1\tdevice\nEMU77\tdevice\n");
    // Reaching this step also closes the reboot check: the earlier listings have been handled by
    // now, so a wrong second run of R58M123 would have been started and the counts below would
    // show it.
    ASSERT_TRUE(showsStep("EMU77", "success"));

    program.pressCtrlC();
    ASSERT_TRUE(program.waitForExit());
    EXPECT_TRUE(program.exitedNormally());
    EXPECT_EQ(program.exitCode(), 0) << program.err().toStdString();
    for (const char* device : {"R58M123", "ZX1", "EMU77"}) {
        EXPECT_EQ(stepsOf(device).count("extractingApk"), 1) << device;
        EXPECT_EQ(commandsOf(device, "install"), 1) << device;
    }
    // The rows are compared without sorting because the test waited for each success before it
    // plugged in the next device.
    EXPECT_EQ(recordSummary(), (QList<QStringList>{{"R58M123", imei, "success", ""},
                                                   {"ZX1", imei, "success", ""},
                                                   {"EMU77", imei, "success", ""}}));
    EXPECT_EQ(program.errLines().last(), "Station stopped: 3 provisioned, 0 failed");
}

TEST_F(ProvisionProgramTest, WatchRunsAFailedDeviceAgainOnlyAfterItWasPluggedInAgain) {
    answerTheSequence(adb, "EMU77");
    refuseOwner("EMU77");
    program.start({"watch", "--json"});
    // Waits until the server sees the program's tracking connection, so that the list published
    // next has someone to receive it.
    ASSERT_TRUE(waitUntil([&] { return server.trackerCount() == 1; }));
    server.publish("EMU77\tdevice\n");
    ASSERT_TRUE(showsStep("EMU77", "error"));

    // Still plugged in: another device's arrival does not start it again.
    answerTheSequence(adb, "R58M123");
    server.publish("EMU77\tdevice\nR58M123\tdevice\n");
    ASSERT_TRUE(showsStep("R58M123", "success"));
    // The other device's success proves that the list with both was processed, so a count still at
    // 1 means the failed phone was left alone and not merely that it was too early to tell.
    EXPECT_EQ(stepsOf("EMU77").count("extractingApk"), 1);

    // The technician removes the account, unplugs and plugs it in again.
    answerTheSequence(adb, "EMU77");
    // The list without the phone has to come first. It is its absence and return that permit a new
    // run; repeating a list that still contains it would not.
    server.publish("R58M123\tdevice\n");
    server.publish("R58M123\tdevice\nEMU77\tdevice\n");
    ASSERT_TRUE(showsStep("EMU77", "success"));

    program.pressCtrlC();
    ASSERT_TRUE(program.waitForExit());
    // A station stopped by the user ends with 0 although one run failed, unlike run, which ends
    // with 1 for the same failure.
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(recordSummary(), (QList<QStringList>{{"EMU77", "", "error", "settingDeviceOwner"},
                                                   {"R58M123", imei, "success", ""},
                                                   {"EMU77", imei, "success", ""}}));
}

// Ctrl-C from the terminal reaches the whole foreground group; the running install is not cut.
TEST_F(ProvisionProgramTest, TheFirstCtrlCWaitsForTheRunningDevices) {
    answerTheSequence(adb, "R58M123");
    // Two seconds leave time to press Ctrl-C while the install is going on, yet let it finish by
    // itself afterwards.
    adb.on(onDevice("R58M123", {"install"}), {.stdOut = "Success\n", .delay = 2s});
    program.start({"watch"});
    ASSERT_TRUE(waitUntil([&] { return server.trackerCount() == 1; }));
    server.publish("R58M123\tdevice\n");
    ASSERT_TRUE(
        waitUntil([&] { return program.out().contains("R58M123  Installing APK on device..."); }));

    program.pressCtrlC();
    // The message marks the moment from which no new device is taken. Publishing the second phone
    // before it appears could still start a run.
    ASSERT_TRUE(errShows("waiting for 1 running")) << program.err().toStdString();
    // Taking no new device meanwhile.
    answerTheSequence(adb, "EMU77");
    server.publish("R58M123\tdevice\nEMU77\tdevice\n");
    ASSERT_TRUE(program.waitForExit());
    EXPECT_EQ(program.exitCode(), 0) << program.err().toStdString();
    EXPECT_EQ(program.outLines().last(), "R58M123  provisioned  IMEI " + imei)
        << program.out().toStdString() << program.err().toStdString();
    EXPECT_EQ(commandsOf("EMU77", "install"), 0);
    EXPECT_EQ(recordSummary(), (QList<QStringList>{{"R58M123", imei, "success", ""}}));
    EXPECT_EQ(program.errLines().last(), "Station stopped: 1 provisioned, 0 failed");
}

TEST_F(ProvisionProgramTest, ASecondCtrlCEndsAtOnceAndRecordsTheRunAsInterrupted) {
    answerTheSequence(adb, "R58M123");
    adb.on(onDevice("R58M123", {"install"}), {.hang = true});
    ProcessGuard leftovers;  // ends the hanging install by its id, should it outlive the program
    program.start({"watch", "--json"});
    ASSERT_TRUE(waitUntil([&] { return server.trackerCount() == 1; }));
    server.publish("R58M123\tdevice\n");
    ASSERT_TRUE(showsStep("R58M123", "installingApk"));

    program.pressCtrlC();
    // The two key presses are kept apart by this message. Pending standard signals do not queue,
    // so two sent in quick succession could arrive as one and the second stage would not be
    // reached.
    ASSERT_TRUE(errShows("waiting for 1 running"));
    program.pressCtrlC();
    ASSERT_TRUE(program.waitForExit());
    // The ids are collected once the program has ended, when no further command can be added to
    // the list.
    for (const FakeAdb::Invocation& run : adb.invocationRecords()) leftovers.add(run.pid);
    // The program abandoned it; it ends with the program all the same.
    EXPECT_TRUE(waitUntil([&] { return noAdbCommandRuns(); })) << "an adb command outlived it";
    EXPECT_TRUE(program.exitedNormally());
    EXPECT_EQ(program.exitCode(), 1) << program.err().toStdString();
    // "interrupted" takes the place of an outcome and is the last line of the device. The step it
    // was cut in is told by failedStep, not by this list alone.
    EXPECT_EQ(stepsOf("R58M123"), (QStringList{"extractingApk", "installingApk", "interrupted"}));
    EXPECT_EQ(lastLineOf("R58M123")["failedStep"].toString(), "installingApk");
    EXPECT_EQ(lastLineOf("R58M123")["recorded"], QJsonValue(true));
    const auto record = program.record();
    ASSERT_TRUE(record.has_value());
    ASSERT_EQ(record->rows.size(), 1);
    // Five columns here instead of the four of recordSummary(), to include the message written for
    // an interrupted run.
    EXPECT_EQ(record->rows[0].mid(2, 5), (QStringList{"R58M123", "", "interrupted", "installingApk",
                                                      "Stopped before the run finished"}));
    EXPECT_EQ(program.errLines().last(), "Station stopped: 0 provisioned, 0 failed, 1 interrupted");
}

TEST_F(ProvisionProgramTest, RunCutShortByASecondCtrlCRecordsOnlyTheRunningOneAsInterrupted) {
    list("R58M123\tdevice\nEMU77\tdevice\n");
    answerTheSequence(adb, "R58M123");
    answerTheSequence(adb, "EMU77");
    // Only the second phone hangs, and at the owner step, so the first can finish while the run as
    // a whole stays open.
    adb.on(onDevice("EMU77", {"shell", "dpm", "set-device-owner"}), {.hang = true});
    ProcessGuard leftovers;  // ends the hanging command by its id, should it outlive the program
    program.start({"run", "--all"});
    // Both conditions are needed before the interrupt: the first phone must be done so that it
    // counts as provisioned, and the other must be in the hanging step. Their order is open, so
    // one wait covers both.
    ASSERT_TRUE(waitUntil([&] {
        return program.out().contains("R58M123  provisioned") &&
               program.out().contains("EMU77  Setting device owner...");
    })) << program.out().toStdString();

    program.pressCtrlC();
    ASSERT_TRUE(errShows("waiting for 1 running"));
    program.pressCtrlC();
    ASSERT_TRUE(program.waitForExit());
    for (const FakeAdb::Invocation& run : adb.invocationRecords()) leftovers.add(run.pid);
    // The program abandoned it; it ends with the program all the same.
    EXPECT_TRUE(waitUntil([&] { return noAdbCommandRuns(); })) << "an adb command outlived it";
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_EQ(program.outLines().last(), "EMU77  interrupted");
    // The finished row keeps its success, and no sorting is needed as its run ended before the
    // interrupt.
    EXPECT_EQ(recordSummary(),
              (QList<QStringList>{{"R58M123", imei, "success", ""},
                                  {"EMU77", "", "interrupted", "settingDeviceOwner"}}));
    EXPECT_EQ(program.errLines().last(), "1 provisioned, 0 failed, 1 interrupted");
}

// However the user ends the program mid-install (a second Ctrl-C, or the terminal closed), the
// run is recorded as interrupted, the install it started ends with it and the copy of the agent
// goes with its folder.
struct EndCase {
    const char* name;
    // Called once the install is known to hang. It only has to start the ending; the test body
    // waits for the exit. An assertion that fails inside it leaves this function, not the test
    // that called it.
    std::function<void(ProvisionProgram&)> end;
};

class ProgramEnded : public ProvisionProgramTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(ProgramEnded, MidInstallEndsItsChildrenAndRemovesItsCopies) {
    list("R58M123\tdevice\n");
    answerTheSequence(adb, "R58M123");
    adb.on(onDevice("R58M123", {"install"}), {.hang = true});
    ProcessGuard leftovers;  // should the program leave its install running
    program.start({"run", "R58M123"});
    // The recorded invocation is awaited rather than the output line, since this test needs the
    // process of the install to exist in order to check that it goes away.
    ASSERT_TRUE(waitUntil([&] { return commandsOf("R58M123", "install") == 1; }));
    const QDir temporary(program.workingFolder());
    // Establishes that the copy exists in the first place. Without this the empty listing at the
    // end would prove nothing.
    ASSERT_FALSE(temporary.entryList({"zentrova-*"}, QDir::Dirs).isEmpty()) << "the agent's copy";

    GetParam().end(program);
    ASSERT_TRUE(program.waitForExit(30s));
    QList<qint64> installs;
    for (const FakeAdb::Invocation& run : adb.invocationRecords()) {
        // Every command goes to the guard for cleaning up, but only those with "install" as the
        // third argument are kept for the check below.
        leftovers.add(run.pid);
        if (run.args.value(2) == "install") installs.append(run.pid);
    }
    EXPECT_TRUE(program.exitedNormally()) << program.err().toStdString();
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_EQ(program.outLines().last(), "R58M123  interrupted");
    EXPECT_EQ(recordSummary(),
              (QList<QStringList>{{"R58M123", "", "interrupted", "installingApk"}}));
    // Must be fatal, because first() may not be called on an empty list.
    ASSERT_EQ(installs.size(), 1);
    EXPECT_TRUE(waitUntil([&] { return !processExists(installs.first()); }))
        << "the install outlived the program";
    EXPECT_EQ(temporary.entryList({"zentrova-*"}, QDir::Dirs), QStringList());
}

// The two endings differ in effort: Ctrl-C has to be pressed twice, with the message awaited in
// between, while a single hang-up is enough. Both must lead to the same exit code, output and
// record.
INSTANTIATE_TEST_SUITE_P(
    Ends, ProgramEnded,
    ::testing::Values(
        EndCase{"SecondCtrlC",
                [](ProvisionProgram& program) {
                    program.pressCtrlC();
                    ASSERT_TRUE(waitUntil([&] { return program.err().contains("waiting for 1"); }));
                    program.pressCtrlC();
                }},
        EndCase{"TerminalClosed", [](ProvisionProgram& program) { program.hangUp(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Two stations on one adb server would provision every phone twice: the second says who
// watches, and ends with 2; once the first has ended, a station may start again.
TEST_F(ProvisionProgramTest, ASecondStationOnOneServerEndsWithTwo) {
    program.start({"watch"});
    // Until this shows, the first station may not have claimed the server yet, and the second
    // could start in its place.
    ASSERT_TRUE(errShows("Watching for devices."));

    ProvisionProgram second{QStringLiteral(ZENTROVA_BUNDLE_DIR "/zentrova_provision")};
    second.toolsFolder = adb.folder();
    second.environment = program.environment;
    // Uses run() because this program has to end by itself; the stations that keep watching are
    // started with start() instead.
    ASSERT_TRUE(second.run({"watch"}));
    EXPECT_EQ(second.exitCode(), 2);
    // The port and the process id let the technician find the other station, so both are compared
    // with the real values of the running first program.
    EXPECT_EQ(second.errLines(),
              QStringList{QStringLiteral("Another station is already watching the adb server on "
                                         "port %1 (process %2). Stop it first, or watch another "
                                         "server (ANDROID_ADB_SERVER_PORT).")
                              .arg(server.serverPort())
                              .arg(program.processId())});

    program.terminate();
    // The exit is awaited before the third station starts, for the server is free again only when
    // the first has ended.
    ASSERT_TRUE(program.waitForExit(30s));
    ProvisionProgram third{QStringLiteral(ZENTROVA_BUNDLE_DIR "/zentrova_provision")};
    third.toolsFolder = adb.folder();
    third.environment = program.environment;
    third.start({"watch"});
    EXPECT_TRUE(waitUntil([&] { return third.err().contains("Watching for devices."); }))
        << third.err().toStdString();
}

TEST_F(ProvisionProgramTest, WatchEndsNormallyOnSigterm) {
    answerTheSequence(adb, "R58M123");
    program.start({"watch"});
    ASSERT_TRUE(errShows("Watching for devices. Press Ctrl-C to stop."));
    server.publish("R58M123\tdevice\n");
    ASSERT_TRUE(waitUntil([&] { return program.out().contains("R58M123  provisioned"); }));
    // The phone is finished by now, so one signal ends the station with nothing to wait for, and
    // the exit is a normal one with a summary rather than a death by signal.
    program.terminate();
    ASSERT_TRUE(program.waitForExit());
    EXPECT_TRUE(program.exitedNormally());
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(program.errLines().last(), "Station stopped: 1 provisioned, 0 failed");
}

TEST_F(ProvisionProgramTest, WatchEndsWithThreeWhenTheServerWillNotTrack) {
    // Set before the start, so that the very first attempt to track is turned down. The program is
    // then expected to end on its own with the server's words in its last line, followed by the
    // usual totals.
    server.refusal = "unknown host service";
    ASSERT_TRUE(program.run({"watch"}));
    EXPECT_EQ(program.exitCode(), 3);
    EXPECT_EQ(program.errLines().last(),
              "Device tracking ended: The ADB server refused to track devices: unknown host "
              "service. 0 provisioned, 0 failed");
}

}  // namespace
