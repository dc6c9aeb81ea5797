// The provisioning record read back as a spreadsheet would: field for field, with the header,
// the byte-order mark, the formula guard; an unwritable folder changes nothing but the log;
// the controller writes the row before it shows the final state.
#include "provisioning/provisioning_record.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include "controller_rig.h"
#include "fake_adb_client.h"
#include "memory_log_sink.h"
#include "provisioning_device.h"
#include "record_file.h"
#include "wait_for.h"

namespace {

using namespace std::chrono_literals;
using Step = AutoProvisionStep;

// Appends runs to the record and checks what lands on disk, at two levels. The first tests hand
// FinishedRun values straight to a ProvisioningRecord; the later ones start an
// AutoProvisionController over a FakeAdbClient and let it do the append. Both read the file again
// with RecordFile::readIn and compare rows as string lists in the column order given here. The
// target folder is platform.support, which a test may change between appends: the record follows
// it, and a row it could not write before goes out first.
const QStringList header{"Time (UTC)", "Version",     "Serial", "IMEI",
                         "Outcome",    "Failed step", "Error",  "Duration (s)"};

// The date is fixed, so expected rows can spell out the whole timestamp; only the time of day
// varies.
QDateTime utc(int hour, int minute, int second) {
    return QDateTime(QDate(2026, 12, 16), QTime(hour, minute, second), Qt::UTC);
}

struct RowCase {
    FinishedRun run;
    QStringList row;
};

TEST(ProvisioningRecord, TableOfRunsReadsBackFieldForField) {
    // The outcome column follows from the run: no failed step gives success, a failed step gives
    // error, and the trailing true turns that into interrupted. Durations drop the fraction
    // instead of rounding: 61500 ms reads 61, 9999 ms reads 9 and 300 ms reads 0. A missing IMEI
    // becomes an empty field, and an error that starts with an equals sign gets an apostrophe in
    // front. Quotes and line breaks inside an error come back unchanged.
    const QList<RowCase> cases{
        {{utc(3, 4, 5), "R58M123", QStringLiteral("354543277454868"), std::nullopt, "", 61500ms},
         {"2026-12-16T03:04:05Z", "9.8.7", "R58M123", "354543277454868", "success", "", "", "61"}},
        {{utc(3, 10, 0), "emulator-5554", std::nullopt, std::nullopt, "", 42000ms},
         {"2026-12-16T03:10:00Z", "9.8.7", "emulator-5554", "", "success", "", "", "42"}},
        {{utc(4, 0, 0), "S1", std::nullopt, Step::extractingApk,
          "Unable to get temporary directory", 300ms},
         {"2026-12-16T04:00:00Z", "9.8.7", "S1", "", "error", "extractingApk",
          "Unable to get temporary directory", "0"}},
        {{utc(4, 1, 0), "S2", std::nullopt, Step::installingApk,
          "adb: failed to install a.apk: Failure [INSTALL_FAILED_VERSION_DOWNGRADE]", 9999ms},
         {"2026-12-16T04:01:00Z", "9.8.7", "S2", "", "error", "installingApk",
          "adb: failed to install a.apk: Failure [INSTALL_FAILED_VERSION_DOWNGRADE]", "9"}},
        {{utc(4, 2, 0), "S3", std::nullopt, Step::settingDeviceOwner,
          "Exception occurred while executing 'set-device-owner':\n"
          "java.lang.IllegalStateException: Not allowed to set the device owner because there are "
          "already some accounts on the device.\r\n\tat \"x\", line 2",
          20000ms},
         {"2026-12-16T04:02:00Z", "9.8.7", "S3", "", "error", "settingDeviceOwner",
          "Exception occurred while executing 'set-device-owner':\n"
          "java.lang.IllegalStateException: Not allowed to set the device owner because there are "
          "already some accounts on the device.\r\n\tat \"x\", line 2",
          "20"}},
        {{utc(4, 3, 0), "S4", std::nullopt, Step::rebooting, "=HYPERLINK(\"http://x\",\"click\")",
          5000ms},
         {"2026-12-16T04:03:00Z", "9.8.7", "S4", "", "error", "rebooting",
          "'=HYPERLINK(\"http://x\",\"click\")", "5"}},
        // Cut short by the program's end: the step it had reached, and why it stopped.
        {{utc(4, 4, 0), "S6", std::nullopt, Step::installingApk, "Stopped before the run finished",
          7000ms, true},
         {"2026-12-16T04:04:00Z", "9.8.7", "S6", "", "interrupted", "installingApk",
          "Stopped before the run finished", "7"}},
        // A local time with an offset is written as the same moment in UTC.
        {{QDateTime(QDate(2026, 12, 16), QTime(6, 30, 0), QTimeZone(2 * 3600)), "S5", std::nullopt,
          std::nullopt, "", 1000ms},
         {"2026-12-16T04:30:00Z", "9.8.7", "S5", "", "success", "", "", "1"}},
    };
    // Declared first and so destroyed last: the folder is still there for as long as the record
    // that writes to it.
    QTemporaryDir support;
    FakePlatform platform;
    platform.support = support.path();
    ProvisioningRecord record(platform);
    QList<QStringList> expected;
    // One record takes all the runs in turn, so a header written again by a later append would
    // come back as an extra row and break the size check below.
    for (const RowCase& c : cases) {
        EXPECT_TRUE(record.append(c.run));
        expected.append(c.row);
    }
    const auto read = RecordFile::readIn(support.path());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->header, header);
    // Must stop the test on a mismatch, because the loop indexes the read rows by the expected
    // count.
    ASSERT_EQ(read->rows.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) EXPECT_EQ(read->rows[i], expected[i]) << i;
    EXPECT_EQ(record.folder(), support.path());
}

TEST(ProvisioningRecord, UnwritableFolderIsLoggedAndTheRowIsWrittenLater) {
    QTemporaryDir support;
    // A plain file in the folder's place makes the write fail for every user. Taking away write
    // permission would not do, since root may write anyway.
    QFile blocker(support.filePath("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    FakePlatform platform;
    platform.support = blocker.fileName();  // a file where the folder should be
    ProvisioningRecord record(platform);
    CapturedLog log;

    const FinishedRun first{utc(5, 0, 0), "S1", std::nullopt, std::nullopt, "", 1000ms};
    EXPECT_FALSE(record.append(first));
    // One failed append logs two lines, the run itself and then the reason; the indexing below
    // relies on both being there.
    ASSERT_EQ(log.lines().size(), 2);
    EXPECT_TRUE(log.lines()[0].startsWith("Run ended: "));
    EXPECT_TRUE(log.lines()[0].contains(" | S1 | ")) << "the log tells the run even so";
    EXPECT_TRUE(log.lines()[1].startsWith("ProvisioningRecord.append failed: "));
    // The prefix checked above is 34 characters long, so mid(34) leaves the reason, and section
    // keeps what stands before the first " (". A line ending in "failed: X (Y)" must therefore
    // match a failure() of "X".
    EXPECT_EQ(record.failure(), log.lines()[1].mid(34).section(" (", 0, 0));

    // The same record object is used on purpose: the row of S1 exists only in its memory until
    // this second append, which has to write S1 before S2.
    platform.support = support.path();
    EXPECT_TRUE(record.append({utc(5, 1, 0), "S2", std::nullopt, std::nullopt, "", 2000ms}));
    const auto read = RecordFile::readIn(support.path());
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->rows.size(), 2);
    EXPECT_EQ(read->rows[0][2], "S1");
    EXPECT_EQ(read->rows[1][2], "S2");
}

// A device that accepts everything; the test changes single answers.
std::unique_ptr<FakeAdbClient> cooperativeDevice();

// Controllers of a batch share one record: a row one of them could not write is written by the
// next append of another, before that one's own row, and not lost with its controller.
TEST(ProvisioningRecord, ARowKeptByOneControllerIsWrittenByTheNextOfAnother) {
    ControllerRig rig(cooperativeDevice());
    QTemporaryDir support;
    // Neither "missing" nor "x" exists. The run counts as unrecorded only while the record does
    // not create the whole path itself.
    rig.platform.support = support.filePath("missing/x");
    CapturedLog log;
    auto first = rig.makeController();
    waitForTask(first->start("S1"));
    EXPECT_EQ(first->state().step, Step::success);
    // The run still ends in success; the flag alone tells that its row is not on disk.
    EXPECT_FALSE(first->state().recorded);
    // The first controller has to be gone before the folder becomes writable. Otherwise its row
    // could have been written by that controller, and the test would not show that the shared
    // record kept it.
    first.reset();

    rig.platform.support = support.path();
    auto second = rig.makeController();
    waitForTask(second->start("S2"));
    EXPECT_TRUE(second->state().recorded);
    const auto read = RecordFile::readIn(support.path());
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->rows.size(), 2);
    EXPECT_EQ(read->rows[0][2], "S1");
    EXPECT_EQ(read->rows[1][2], "S2");
}

std::unique_ptr<FakeAdbClient> cooperativeDevice() {
    auto client = std::make_unique<FakeAdbClient>();
    client->shell = [](const QString&, const QString& command) {
        // The check after the install needs a package line here. Every other shell command gets
        // "no owners", which passes the owner check and, as the answer to the IMEI query, yields
        // no IMEI.
        if (command.startsWith(QLatin1String("pm path"))) return ShellResult{"package:/x", "", 0};
        return ShellResult{"no owners", "", 0};
    };
    return client;
}

// One controller run and what it must leave behind. The error is compared twice, with the
// published state and with the row, while imei and failedStep are compared with the row only and
// so do not matter when writableSupport is false.
struct ControllerCase {
    const char* name;
    std::function<void(FakeAdbClient&)> arrange;
    bool writableSupport;
    Step finalStep;
    QString imei;
    QString failedStep;
    QString error;
};

// The device prints its IMEI as `service call iphonesubinfo` does.
void answerTheImei(FakeAdbClient& client) {
    // Assigning shell replaces the whole handler of cooperativeDevice, so the package and owner
    // answers have to be repeated here or the run would fail before it asks for the IMEI.
    client.shell = [](const QString&, const QString& command) {
        if (command.startsWith(QLatin1String("service call"))) {
            return ShellResult{
                QString::fromLatin1(ProvisioningDevice::imeiParcelOf(ProvisioningDevice::imei)), "",
                0};
        }
        if (command.startsWith(QLatin1String("pm path"))) return ShellResult{"package:/x", "", 0};
        return ShellResult{"no owners", "", 0};
    };
}

// GoogleTest finds this by argument lookup and prints the case name in failures instead of the raw
// bytes of the struct.
void PrintTo(const ControllerCase& c, std::ostream* os) { *os << c.name; }

class ControllerRecord : public testing::TestWithParam<ControllerCase> {};

TEST_P(ControllerRecord, RowIsOnDiskBeforeTheFinalStateShows) {
    const ControllerCase& c = GetParam();
    auto client = cooperativeDevice();
    // The case has to change the client now, while the test still owns it; the next line moves it
    // into the rig.
    c.arrange(*client);
    ControllerRig rig(std::move(client));
    QTemporaryDir support;
    rig.platform.support = c.writableSupport ? support.path() : support.filePath("missing/x");
    CapturedLog log;
    // What the file held when the first final state was published.
    std::optional<std::optional<RecordFile>> seenAtFinalState;
    // The handler reads the file inside the signal, before start() returns, so a row written after
    // the publication would be missed. The outer optional tells that a final state came at all,
    // the inner one whether the file could be read at that moment.
    QObject::connect(&rig.controller, &AutoProvisionController::stateChanged, [&] {
        const Step step = rig.controller.state().step;
        if ((step == Step::success || step == Step::error) && !seenAtFinalState)
            seenAtFinalState = RecordFile::readIn(support.path());
    });
    // The row keeps whole seconds only. A run started at 10.7 s is written as 10, which would lie
    // before an exact start time; one second less gives 9.7 and the comparison holds.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    waitForTask(rig.controller.start("R58M123"));

    const AutoProvisionState& state = rig.controller.state();
    EXPECT_EQ(state.step, c.finalStep);
    EXPECT_EQ(state.error.value_or(QString()), c.error);
    EXPECT_EQ(state.recorded, c.writableSupport);
    ASSERT_TRUE(seenAtFinalState.has_value());
    if (!c.writableSupport) {
        EXPECT_FALSE(seenAtFinalState->has_value());
        // Exactly one line: a run tries its append once and does not repeat it after a failure.
        EXPECT_TRUE(log.lines().filter("ProvisioningRecord.append failed: ").size() == 1);
        return;
    }
    const std::optional<RecordFile>& file = *seenAtFinalState;
    ASSERT_TRUE(file.has_value());
    ASSERT_EQ(file->rows.size(), 1);
    const QStringList& row = file->rows[0];
    // Guards the access to row[0] and reports a wrong column count by itself.
    ASSERT_EQ(row.size(), 8);
    const QDateTime time = QDateTime::fromString(row[0], Qt::ISODate);
    EXPECT_TRUE(row[0].endsWith(u'Z')) << row[0].toStdString();
    EXPECT_TRUE(time >= before && time <= QDateTime::currentDateTimeUtc()) << row[0].toStdString();
    // The time was checked above, so mid(1) skips it. The duration "0" holds because a run against
    // the fake client takes less than a second.
    EXPECT_EQ(row.mid(1), (QStringList{"9.8.7", "R58M123", c.imei,
                                       c.finalStep == Step::success ? "success" : "error",
                                       c.failedStep, c.error, "0"}));
}

// The program ends during a run: the run's row says so, and the run goes no further.
TEST(InterruptedRun, IsRecordedAtItsStepAndGoesNoFurther) {
    auto device = cooperativeDevice();
    // Kept before the move so that the calls can be inspected later; the pointer is valid as long
    // as the rig, which then owns the client.
    const FakeAdbClient* client = device.get();
    ControllerRig rig(std::move(device));
    QTemporaryDir support;
    rig.platform.support = support.path();
    bool recorded = false;
    QObject::connect(&rig.controller, &AutoProvisionController::stateChanged, [&] {
        // The interruption comes from within the publication of this step, so the run is still in
        // progress and its command has not been sent yet.
        if (rig.controller.state().step == Step::settingDeviceOwner)
            recorded = rig.controller.interrupt();
    });
    waitForTask(rig.controller.start("R58M123"));

    EXPECT_TRUE(recorded);
    EXPECT_EQ(rig.steps(),
              (QList<Step>{Step::extractingApk, Step::installingApk, Step::settingDeviceOwner}));
    const auto file = RecordFile::readIn(support.path());
    ASSERT_TRUE(file.has_value());
    ASSERT_EQ(file->rows.size(), 1) << "one row, and no second one when the run's command returned";
    // Takes serial, IMEI, outcome, failed step and error, leaving out time, version and duration.
    // The IMEI is empty because the run asks for it only after the owner command.
    EXPECT_EQ(file->rows[0].mid(2, 5),
              (QStringList{"R58M123", "", "interrupted", "settingDeviceOwner",
                           "Stopped before the run finished"}));
    EXPECT_FALSE(rig.controller.interrupt()) << "the run was already recorded";
    ASSERT_FALSE(client->calls.isEmpty());
    // The command of the step already published still goes out, but no IMEI query or reboot may
    // follow it.
    EXPECT_TRUE(client->calls.last().startsWith("setDeviceOwner ")) << "a command after the end";
}

TEST(InterruptedRun, NothingIsRecordedWithoutARunInProgress) {
    ControllerRig rig(cooperativeDevice());
    QTemporaryDir support;
    rig.platform.support = support.path();
    // Before any start there is no run to record; after the success below, the second call must
    // not add a row to the one the run wrote.
    EXPECT_FALSE(rig.controller.interrupt());
    waitForTask(rig.controller.start("R58M123"));
    ASSERT_EQ(rig.controller.state().step, Step::success);

    EXPECT_FALSE(rig.controller.interrupt());
    const auto file = RecordFile::readIn(support.path());
    ASSERT_TRUE(file.has_value());
    ASSERT_EQ(file->rows.size(), 1);
    EXPECT_EQ(file->rows[0][4], "success");
}

// The lambda at the end turns each name into part of the test name, so names must be unique and
// hold only letters, digits or underscores. The two unwritable cases show that success and failure
// both keep their outcome when the row cannot be written.
INSTANTIATE_TEST_SUITE_P(
    Runs, ControllerRecord,
    testing::Values(
        ControllerCase{"Success", [](FakeAdbClient&) {}, true, Step::success, "", "", ""},
        ControllerCase{"SuccessWithImei", answerTheImei, true, Step::success, "354543277454868", "",
                       ""},
        ControllerCase{
            "InstallRefused",
            [](FakeAdbClient& c) {
                // The message of the refused install has to reach both the state and the row word
                // for word.
                c.install = [](const QString&, const QString&) {
                    return InstallResult{false,
                                         QStringLiteral("Failure [INSTALL_FAILED_TEST_ONLY]"), 0ms};
                };
            },
            true, Step::error, "", "installingApk", "Failure [INSTALL_FAILED_TEST_ONLY]"},
        ControllerCase{"OwnerRefused",
                       [](FakeAdbClient& c) {
                           c.owner = [](const QString&, const QString&) {
                               return AdminResult{false,
                                                  QStringLiteral("java.lang.IllegalStateException: "
                                                                 "already several users")};
                           };
                       },
                       true, Step::error, "", "settingDeviceOwner",
                       "java.lang.IllegalStateException: already several users"},
        ControllerCase{"SuccessWithUnwritableRecord", [](FakeAdbClient&) {}, false, Step::success,
                       "", "", ""},
        ControllerCase{"FailureWithUnwritableRecord",
                       [](FakeAdbClient& c) {
                           // The expected failed step stays empty although the owner step fails:
                           // without a file the test returns before it compares a row.
                           c.owner = [](const QString&, const QString&) {
                               return AdminResult{false, QStringLiteral("refused")};
                           };
                       },
                       false, Step::error, "", "", "refused"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
