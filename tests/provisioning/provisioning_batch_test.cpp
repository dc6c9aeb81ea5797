// Several devices provisioned at once against a fake adb executable: which devices run, how
// many at a time, that one device's trouble stays its own, Retry Failed, and the record rows.
#include "provisioning/provisioning_batch.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "controller_rig.h"
#include "fake_adb.h"
#include "provisioning/device_claim.h"
#include "provisioning_device.h"
#include "record_file.h"
#include "wait_for.h"

namespace {

using namespace std::chrono_literals;
using namespace ProvisioningDevice;
using Phase = ProvisioningBatch::Phase;

Device online(const QString& serial) { return Device{serial, serial, DeviceStatus::online}; }
Device withStatus(const QString& serial, DeviceStatus status) {
    return Device{serial, serial, status};
}

// --- Which listed devices a batch takes ------------------------------------------------------

struct ListingCase {
    const char* name;
    QList<Device> listed;
    QList<std::pair<QString, bool>> batch;  // serial, shares its serial
    int runnable;
};

void PrintTo(const ListingCase& c, std::ostream* out) { *out << c.name; }

class BatchOfListing : public testing::TestWithParam<ListingCase> {};

// The two rules differ in scope: the batch keeps the online devices in list order, but a shared
// serial is looked for in the whole list. In sharedWithAnUnauthorizedDevice the batch is S and T;
// S is marked though its twin isn't in the batch, because adb -s picks a device by serial alone,
// and so one of the two is runnable.
TEST_P(BatchOfListing, TakesTheConnectedDevicesAndMarksSharedSerials) {
    const ListingCase& c = GetParam();
    const QList<BatchDevice> batch = BatchDevice::connectedOf(c.listed);
    QList<std::pair<QString, bool>> shown;
    for (const BatchDevice& device : batch) {
        EXPECT_EQ(device.device.status, DeviceStatus::online);
        shown.append({device.device.serial, device.sharesSerial});
    }
    EXPECT_EQ(shown, c.batch);
    EXPECT_EQ(BatchDevice::runnableCount(batch), c.runnable);
}

INSTANTIATE_TEST_SUITE_P(
    Listings, BatchOfListing,
    testing::Values(
        ListingCase{"nothingListed", {}, {}, 0},
        ListingCase{
            "noneConnected",
            {withStatus("A", DeviceStatus::unauthorized), withStatus("B", DeviceStatus::offline)},
            {},
            0},
        ListingCase{"connectedInListOrder",
                    {online("C"), withStatus("B", DeviceStatus::unauthorized), online("A"),
                     withStatus("D", DeviceStatus::offline), withStatus("E", DeviceStatus::unknown),
                     withStatus("F", DeviceStatus::usbReady), online("G")},
                    {{"C", false}, {"A", false}, {"G", false}},
                    3},
        ListingCase{"twoConnectedShareASerial",
                    {online("0123456789ABCDEF"), online("0123456789ABCDEF")},
                    {{"0123456789ABCDEF", true}, {"0123456789ABCDEF", true}},
                    0},
        ListingCase{"sharedWithAnUnauthorizedDevice",
                    {online("S"), online("T"), withStatus("S", DeviceStatus::unauthorized)},
                    {{"S", true}, {"T", false}},
                    1},
        ListingCase{"sharedPairAmongOthers",
                    {online("A"), online("S"), online("B"), online("S")},
                    {{"A", false}, {"S", true}, {"B", false}, {"S", true}},
                    2}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Runs --------------------------------------------------------------------------------------

// Batches whose controllers share one AdbService on a fake adb and one provisioning record.
class BatchRun : public testing::Test {
protected:
    BatchRun() : rig(desktopClientRunning(adb.path(), adbPlatform)) {
        // The provisioning record goes into this test's own temporary folder, so the rows that
        // RecordFile::readIn finds there come from this test alone.
        rig.platform.support = support.path();
    }

    void TearDown() override {
        // Every fake adb run ends before the fake goes.
        if (batch) {
            // EXPECT, not ASSERT, so that the batch is destroyed below even when the wait times
            // out. The reset belongs in TearDown because the fake adb and the rig have to outlive
            // the controllers.
            EXPECT_TRUE(waitUntilEnded());
        }
        batch.reset();
    }

    // Devices named S1, S2, ... whose every answer comes after `delay`.
    QList<BatchDevice> answeringDevices(int count, std::chrono::milliseconds delay = 0ms) {
        QList<BatchDevice> devices;
        for (int index = 1; index <= count; ++index) {
            const QString name = QStringLiteral("S%1").arg(index);
            // The whole sequence is scripted before the batch starts. A test that wants one step
            // to go differently calls adb.on for it afterwards, and that later answer takes
            // effect.
            answerTheSequence(adb, name, imeiOf(index), delay);
            devices.append(BatchDevice{online(name), false});
        }
        return devices;
    }

    // Eleven fixed digits and the index padded to four make the 15 digits of an IMEI: index 3
    // gives 354543277450003. A different one per device shows when answers are mixed up.
    static QString imeiOf(int index) {
        return QStringLiteral("35454327745%1").arg(index, 4, 10, QLatin1Char('0'));
    }

    // The rig makes the controllers through the factory, so the runs share its services. start()
    // puts devices into their first phase before it returns, which lets tests read phases() right
    // after. The reference is good until the next start or TearDown.
    ProvisioningBatch& start(QList<BatchDevice> devices,
                             int limit = ProvisioningBatch::defaultLimit) {
        batch = std::make_unique<ProvisioningBatch>(
            std::move(devices), [this] { return rig.makeController(); }, limit);
        batch->start();
        return *batch;
    }

    bool waitUntilEnded() {
        return waitUntil([this] { return !batch->isRunning(); });
    }

    QList<Phase> phases() const {
        QList<Phase> all;
        for (int index = 0; index < batch->size(); ++index) all.append(batch->entry(index).phase);
        return all;
    }

    // The commands given to one device, without "-s serial".
    QList<QStringList> commandsOf(const QString& deviceSerial) const {
        QList<QStringList> commands;
        for (const QStringList& args : adb.invocations()) {
            // onDevice with an empty list is {"-s", serial}: {"-s", "S1", "install", ...} counts
            // for S1 and is kept as {"install", ...}. An invocation that names no device matches
            // none.
            if (args.mid(0, 2) == onDevice(deviceSerial, {})) commands.append(args.mid(2));
        }
        return commands;
    }

    // Counts the attempts, whether or not the device accepted them, so it tells how many times a
    // run came to the install step.
    int installsOf(const QString& deviceSerial) const {
        int installs = 0;
        for (const QStringList& command : commandsOf(deviceSerial))
            installs += command.value(0) == QStringLiteral("install");
        return installs;
    }

    // The order of the members matters. The rig is built from adb and adbPlatform and so stands
    // after them; the batch stands last, so that it is destroyed before anything its factory uses.
    QTemporaryDir support;
    FakeAdb adb;
    FakePlatform adbPlatform;
    ControllerRig rig;
    std::unique_ptr<ProvisioningBatch> batch;
};

TEST_F(BatchRun, EveryDeviceRunsAtOnceAndEndsWithItsOwnImei) {
    ProvisioningBatch& run = start(answeringDevices(4, 600ms));
    EXPECT_EQ(phases(), QList<Phase>(4, Phase::running));
    // Each device's first command is answered after 600 ms: by then all four have asked.
    ASSERT_TRUE(waitUntil([this] { return adb.invocations().size() >= 4; }));
    EXPECT_TRUE(waitUntil(
        [this] {
            return !commandsOf("S1").isEmpty() && !commandsOf("S2").isEmpty() &&
                   !commandsOf("S3").isEmpty() && !commandsOf("S4").isEmpty();
        },
        500ms));
    // With one device after another, S1 alone would need seven answers of 600 ms, 4.2 seconds,
    // before S2 was asked. Four first commands and still no install show that the runs overlap.
    EXPECT_EQ(installsOf("S1") + installsOf("S2") + installsOf("S3") + installsOf("S4"), 0)
        << "no device had got past its owner check";

    ASSERT_TRUE(waitUntilEnded());
    EXPECT_EQ(phases(), QList<Phase>(4, Phase::provisioned));
    for (int index = 0; index < 4; ++index) {
        const ProvisioningBatch::Entry entry = run.entry(index);
        EXPECT_EQ(entry.state.serial, QStringLiteral("S%1").arg(index + 1));
        EXPECT_EQ(entry.state.imei, imeiOf(index + 1));
        EXPECT_EQ(commandsOf(entry.device.device.serial).size(), 7);
    }
    EXPECT_EQ(run.runnableCount(), 4);
    EXPECT_EQ(run.provisionedCount(), 4);
    EXPECT_EQ(run.failedCount(), 0);
    EXPECT_TRUE(run.isRecorded());
}

TEST_F(BatchRun, BeyondTheLimitDevicesWaitTheirTurnInListOrder) {
    QList<BatchDevice> devices = answeringDevices(4);
    for (const QString name : {"S1", "S2", "S3", "S4"})
        adb.on(onDevice(name, {"install"}), {.stdOut = "Success\n", .delay = 400ms});
    ProvisioningBatch& run = start(devices, 2);
    EXPECT_EQ(phases(),
              (QList<Phase>{Phase::running, Phase::running, Phase::waiting, Phase::waiting}));
    EXPECT_EQ(run.entry(2).state.step, AutoProvisionStep::idle);
    EXPECT_TRUE(commandsOf("S3").isEmpty());
    EXPECT_TRUE(commandsOf("S4").isEmpty());

    // Never more than two at a time, and S3 starts before S4.
    int mostRunning = 0;
    // Counting at the changed signal catches a short overlap that polling could miss.
    QObject::connect(&run, &ProvisioningBatch::changed, [&] {
        mostRunning = std::max(mostRunning, int(phases().count(Phase::running)));
    });
    ASSERT_TRUE(waitUntilEnded());
    EXPECT_EQ(mostRunning, 2);
    EXPECT_EQ(phases(), QList<Phase>(4, Phase::provisioned));
    const QList<QStringList> all = adb.invocations();
    // A command to a device starts with -s and the serial, so index 1 tells whose it is. A device
    // without commands gives -1, cast because both returns of the lambda must have one type.
    const auto firstOf = [&](const QString& name) {
        for (qsizetype index = 0; index < all.size(); ++index)
            if (all[index].value(1) == name) return index;
        return qsizetype(-1);
    };
    EXPECT_LT(firstOf("S3"), firstOf("S4"));
}

TEST_F(BatchRun, EightDevicesRunAtOnceWithoutALimitOfTheirOwn) {
    // No limit is passed, so defaultLimit applies; it has to be at least eight for this test to
    // pass.
    start(answeringDevices(8, 300ms));
    EXPECT_EQ(phases(), QList<Phase>(8, Phase::running));
    ASSERT_TRUE(waitUntilEnded());
    EXPECT_EQ(phases(), QList<Phase>(8, Phase::provisioned));
}

TEST_F(BatchRun, DevicesSharingASerialAreNeverAskedAnything) {
    QList<BatchDevice> devices = answeringDevices(1);
    // SAME is scripted to succeed, so its failure can't come from adb. The flag is set by hand
    // because start() takes the devices as given, without connectedOf.
    answerTheSequence(adb, "SAME", imeiOf(9));
    devices = {BatchDevice{online("SAME"), true}, devices[0], BatchDevice{online("SAME"), true}};
    ProvisioningBatch& run = start(devices);
    EXPECT_EQ(phases(), (QList<Phase>{Phase::failed, Phase::running, Phase::failed}));
    ASSERT_TRUE(waitUntilEnded());
    EXPECT_TRUE(commandsOf("SAME").isEmpty());
    EXPECT_EQ(run.entry(0).state.step, AutoProvisionStep::idle);
    EXPECT_EQ(run.runnableCount(), 1);
    EXPECT_EQ(run.provisionedCount(), 1);
    EXPECT_EQ(run.failedCount(), 0) << "only devices that ran count";
    EXPECT_TRUE(run.isRecorded());

    run.retryFailed();
    EXPECT_FALSE(run.isRunning()) << "a shared serial is never run, not even again";
    EXPECT_TRUE(commandsOf("SAME").isEmpty());
}

// A phone another process is provisioning is refused without a command and without a row: the
// batch's other rows are all in the record all the same.
TEST_F(BatchRun, APhoneClaimedElsewhereLeavesNoRowMissing) {
    const QList<BatchDevice> devices = answeringDevices(2);
    // Claimed through the rig's platform and before start(), so the batch finds S2 taken when its
    // turn comes.
    const auto [outcome, elsewhere] = DeviceClaim::claim(rig.platform, "S2");
    ASSERT_EQ(outcome, DeviceClaim::Outcome::claimed);
    ProvisioningBatch& run = start(devices);
    ASSERT_TRUE(waitUntilEnded());
    EXPECT_EQ(phases(), (QList<Phase>{Phase::provisioned, Phase::failed}));
    EXPECT_EQ(run.entry(1).state.error,
              QStringLiteral("This phone is being provisioned by another window or station."));
    EXPECT_TRUE(commandsOf("S2").isEmpty());
    EXPECT_TRUE(run.isRecorded());
}

TEST_F(BatchRun, ARefusalOrAnUnplugNeverTouchesAnotherDevicesRun) {
    QList<BatchDevice> devices = answeringDevices(3);
    adb.on(onDevice("S1", {"install"}),
           {.exitCode = 1, .stdErr = "Failure [INSTALL_FAILED_VERSION_DOWNGRADE]\n"});
    // With no command given, the rule covers whatever is asked of S2, as if it had been unplugged.
    adb.on(onDevice("S2", {}), {.exitCode = 1, .stdErr = "error: device 'S2' not found\n"});
    adb.on(onDevice("S3", {"install"}), {.stdOut = "Success\n", .delay = 1500ms});
    ProvisioningBatch& run = start(devices);

    ASSERT_TRUE(waitUntil([&] {
        return run.entry(0).phase == Phase::failed && run.entry(1).phase == Phase::failed;
    }));
    EXPECT_EQ(run.entry(2).phase, Phase::running) << "the slow device goes on";
    EXPECT_EQ(run.entry(0).state.error,
              QStringLiteral("Failure [INSTALL_FAILED_VERSION_DOWNGRADE]"));
    // The owner check lets "not found" pass; the install then fails with adb's words.
    EXPECT_EQ(run.entry(1).state.error, QStringLiteral("error: device 'S2' not found"));
    // The owner check and the install; the run stops at the first refusal that counts.
    EXPECT_EQ(commandsOf("S2").size(), 2);
    ASSERT_TRUE(waitUntilEnded());
    EXPECT_EQ(run.entry(2).phase, Phase::provisioned);
    EXPECT_EQ(run.entry(2).state.imei, imeiOf(3));
    EXPECT_EQ(commandsOf("S3").size(), 7);
    EXPECT_EQ(run.provisionedCount(), 1);
    EXPECT_EQ(run.failedCount(), 2);
}

TEST_F(BatchRun, RetryFailedRunsOnlyTheFailedDevicesAgain) {
    QList<BatchDevice> devices = answeringDevices(3);
    // S2 fails after its install. The retry starts again from the beginning, which is why its
    // installs come to 2 below while S1 and S3 stay at 1.
    adb.on(onDevice("S2", {"shell", "dpm", "set-device-owner"}),
           {.exitCode = 255, .stdErr = "java.lang.IllegalStateException: already several users\n"});
    ProvisioningBatch& run = start(devices);
    ASSERT_TRUE(waitUntilEnded());
    EXPECT_EQ(phases(), (QList<Phase>{Phase::provisioned, Phase::failed, Phase::provisioned}));

    // Must come before the retry, as it replaces the refusal scripted above. The delay keeps S2
    // running long enough to be seen.
    adb.on(onDevice("S2", {"shell", "dpm", "set-device-owner"}),
           {.stdOut = "Success\n", .delay = 300ms});
    run.retryFailed();
    EXPECT_EQ(phases(), (QList<Phase>{Phase::provisioned, Phase::running, Phase::provisioned}));
    EXPECT_TRUE(run.isRunning());
    // While S2 runs again its new row is still due, so the batch doesn't count as recorded until
    // the second end.
    EXPECT_FALSE(run.isRecorded());
    ASSERT_TRUE(waitUntilEnded());
    EXPECT_EQ(phases(), QList<Phase>(3, Phase::provisioned));
    EXPECT_EQ(installsOf("S1"), 1);
    EXPECT_EQ(installsOf("S2"), 2);
    EXPECT_EQ(installsOf("S3"), 1);
    EXPECT_TRUE(run.isRecorded());
}

// Devices as they arrive (a station): each added and run in its turn under the same limit, and
// one run again after it ended.
TEST_F(BatchRun, DevicesAddedAsTheyArriveRunInTheirTurnAndAgain) {
    QList<BatchDevice> devices = answeringDevices(3, 300ms);
    ProvisioningBatch& run = start({}, 2);
    // add returns the index that run takes. The third call finds both places of the limit in use,
    // so S3 waits.
    for (const BatchDevice& device : devices) run.run(run.add(device));
    EXPECT_EQ(phases(), (QList<Phase>{Phase::running, Phase::running, Phase::waiting}));
    EXPECT_EQ(run.indexOf(QStringLiteral("S3")), 2);
    EXPECT_EQ(run.indexOf(QStringLiteral("S9")), -1);
    ASSERT_TRUE(waitUntilEnded());
    EXPECT_EQ(phases(), QList<Phase>(3, Phase::provisioned));

    run.run(run.indexOf(QStringLiteral("S2")));
    EXPECT_EQ(phases(), (QList<Phase>{Phase::provisioned, Phase::running, Phase::provisioned}));
    ASSERT_TRUE(waitUntilEnded());
    EXPECT_EQ(installsOf("S2"), 2);
}

// The program ends with runs going: the running one is recorded as interrupted, the waiting one
// never starts, and neither reports anything more.
TEST_F(BatchRun, InterruptingRecordsTheRunningDevicesAndStartsNoWaitingOne) {
    QList<BatchDevice> devices = answeringDevices(2);
    // S1 stays in its install for good, and the limit of 1 keeps S2 waiting behind it: one entry
    // of each kind for the interruption.
    adb.on(onDevice("S1", {"install"}), {.hang = true});
    ProvisioningBatch& run = start(devices, 1);
    ASSERT_TRUE(waitUntil([this] { return installsOf("S1") == 1; }));
    int published = 0;
    // Connected after the run's earlier reports and before the interruption, so a report sent by
    // interruptRunning itself would count as well.
    QObject::connect(&run, &ProvisioningBatch::entryChanged, [&] { ++published; });

    const QList<std::pair<int, bool>> cut = run.interruptRunning();
    // The pair is the entry's index and whether it was running: S1 was, S2 was waiting.
    EXPECT_EQ(cut, (QList<std::pair<int, bool>>{{0, true}, {1, false}}));
    EXPECT_EQ(phases(), QList<Phase>(2, Phase::interrupted));
    // This also lets TearDown return at once, though S1's install never answers.
    EXPECT_FALSE(run.isRunning());
    // Nothing more is expected: a short look for a late report or a waiting device starting.
    EXPECT_TRUE(holdsFor([&] { return published == 0 && commandsOf("S2").isEmpty(); }, 300ms))
        << published << " reports, " << commandsOf("S2").size() << " commands of S2";
}

TEST_F(BatchRun, ARunEndingAtOnceLetsTheNextWaitingDeviceStart) {
    // The runs end inside start(), with no event loop turning in between. With a limit of 1, S2
    // and S3 can be failed on return only because an ending run hands its place on at once.
    rig.platform.temp = std::nullopt;  // every run fails before its first command
    ProvisioningBatch& run = start(answeringDevices(3), 1);
    EXPECT_EQ(phases(), QList<Phase>(3, Phase::failed));
    EXPECT_FALSE(run.isRunning());
    EXPECT_EQ(run.entry(2).state.error, QStringLiteral("Unable to get temporary directory"));
    EXPECT_TRUE(adb.invocations().isEmpty());
}

// Runs that end together each leave one whole row, however long and odd the device's text.
TEST_F(BatchRun, RunsEndingTogetherEachLeaveOneWholeRow) {
    QList<BatchDevice> devices = answeringDevices(6);
    QStringList refusals;
    for (int index = 1; index <= 6; ++index) {
        // Quotes, commas and both kinds of line break put the CSV quoting to work, and growing the
        // text to 64 KiB makes the rows long. It opens with the serial, so a mix of rows would
        // show.
        QString refusal = QStringLiteral("S%1 refused, \"as quoted\"\r\n").arg(index);
        while (refusal.size() < 64 * 1024)
            refusal += QStringLiteral("at line %1, \"x\"\n").arg(refusal.size());
        // The reported error comes without surrounding white space, so the expected text has to be
        // trimmed the same way.
        refusal = refusal.trimmed();
        refusals.append(refusal);
        adb.on(onDevice(QStringLiteral("S%1").arg(index), {"shell", "dpm", "set-device-owner"}),
               {.exitCode = 255, .stdErr = refusal.toUtf8(), .delay = 300ms});
    }
    start(devices);
    ASSERT_TRUE(waitUntilEnded());
    EXPECT_TRUE(batch->isRecorded());

    const auto record = RecordFile::readIn(support.path());
    ASSERT_TRUE(record.has_value()) << "the file is not strict CSV";
    ASSERT_EQ(record->rows.size(), 6) << "one row per run";
    QStringList serials;
    for (const QStringList& row : record->rows) {
        ASSERT_EQ(row.size(), 8);
        // Rows can come in any order, so each is matched by its serial: S3 gives 3 and
        // refusals[2]. value() returns an empty string for an index out of range, which fails the
        // comparison instead of the program.
        const int index = row[2].mid(1).toInt();
        serials.append(row[2]);
        EXPECT_EQ(row[4], QStringLiteral("error"));
        EXPECT_EQ(row[5], QStringLiteral("settingDeviceOwner"));
        EXPECT_EQ(row[6], refusals.value(index - 1)) << row[2].toStdString();
    }
    serials.sort();
    EXPECT_EQ(serials, (QStringList{"S1", "S2", "S3", "S4", "S5", "S6"}));
}

}  // namespace
