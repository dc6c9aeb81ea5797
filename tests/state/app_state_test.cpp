/*
 * Drives an AppState through its cells, with a fake platform and a fake adb program beneath it,
 * and checks when a cell computes, what it keeps once unwatched and which commands ran. A test
 * sets the fake's answers, builds the state with makeState(), takes a watch (which starts the
 * work) and handles events until the cell stops computing. Two logs then tell what happened:
 * platform.programRuns holds the runs made to find or check ADB, adb.invocations() the commands
 * given to adb itself. Answers must be in place before the watch that needs them.
 */
#include "state/app_state.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QTemporaryDir>
#include <chrono>

#include "adb/adb_errors.h"
#include "agent_manifest.h"
#include "apk_archive_writer.h"
#include "core/app_error.h"
#include "fake_adb.h"
#include "fake_platform.h"
#include "record_file.h"
#include "wait_for.h"

using namespace std::chrono_literals;

namespace {

// Keeps the order and any duplicates, so comparing the result with a list also checks the count.
QStringList serialsOf(const QList<Device>& devices) {
    QStringList serials;
    for (const Device& device : devices) serials.append(device.serial);
    return serials;
}

// An AppState on a platform whose only ADB is a fake one on the search path.
class AppStateTest : public ::testing::Test {
protected:
    // The folder, the fake adb and the platform are members and so exist before this body runs. By
    // default the search finds adb and one online device is listed; a test that needs otherwise
    // registers its own answer for the same command, which replaces this one.
    AppStateTest() {
        platform.findAdbOnSearchPath(adb.path(), support.path());
        adb.on({"devices"}, {.stdOut = "List of devices attached\nemulator-5554\tdevice\n"});
    }

    // The count goes up when the check is called, so it tells calls apart from reads of a kept
    // result. The coroutine reads `this` and `result` from the lambda object, not from its own
    // frame: if a co_await were added, the callable would have to outlive the task.
    AppServices::UpdateCheck countingUpdateCheck(std::optional<UpdateInfo> result) {
        return [this, result]() -> QCoro::Task<std::optional<UpdateInfo>> {
            ++updateChecks;
            co_return result;
        };
    }

    // The fixture owns the state, and a second call destroys the earlier one, leaving references
    // to it dangling. The repository URL points at this machine, so a test depends on no outside
    // server. Without an argument the update check answers that there is no update.
    AppState& makeState(std::optional<UpdateInfo> update = std::nullopt) {
        state = std::make_unique<AppState>(std::make_unique<AppServices>(
            platform, support.path(), QUrl("https://127.0.0.1:9/repository"),
            countingUpdateCheck(update)));
        return *state;
    }

    // Waits for a listing but does not start one: the caller must hold a watch on devicesCell.
    // With no watch the cell is at rest, so the result would be an empty list. A listing that
    // fails with no earlier value also gives an empty list, on which first() must not be called.
    QList<Device> listDevices(AppState& appState) {
        // EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(waitUntil(&appState.devicesCell, &Cell::changed,
                              [&] { return !appState.devicesCell.current().computing; }));
        return appState.devicesCell.current().value.value_or(QList<Device>{});
    }

    // The ADB path the state holds once it has listed the devices, both cells watched.
    std::optional<QString> adbPathAfterListing(AppState& appState) {
        // Both watches are local, so they end with this function and the cells are unwatched again
        // when the caller goes on.
        const CellWatch devicesWatch = appState.devicesCell.watch();
        EXPECT_EQ(serialsOf(listDevices(appState)), QStringList{"emulator-5554"});
        const CellWatch pathWatch = appState.adbPathCell.watch();
        EXPECT_TRUE(waitUntil(&appState.adbPathCell, &Cell::changed,
                              [&] { return !appState.adbPathCell.current().computing; }));
        // The cell's value is an optional within an optional: the outer one is empty when nothing
        // was computed, the inner one when no ADB was found. Here both become nullopt.
        return appState.adbPathCell.current().value.value_or(std::nullopt);
    }

    QTemporaryDir support;
    FakeAdb adb;
    FakePlatform platform;
    int updateChecks = 0;
    // Declared last, so destroyed first, while the folder, the fake adb and the platform still
    // exist. Destroying a state can still write to the record in the support folder.
    std::unique_ptr<AppState> state;
};

}  // namespace

TEST_F(AppStateTest, BuildingComputesNothing) {
    AppState& appState = makeState();
    // isCreated() and current() look at a cell without watching it; a watch would itself build the
    // object or start the computation.
    EXPECT_FALSE(appState.servicesCell.isCreated());
    EXPECT_FALSE(appState.adbBinaryManagerCell.isCreated());
    EXPECT_FALSE(appState.autoProvisionCell.isCreated());
    EXPECT_FALSE(appState.devicesCell.current().computing);
    EXPECT_FALSE(appState.selectedDeviceCell.get());
    EXPECT_EQ(updateChecks, 0);
    EXPECT_TRUE(platform.programRuns.isEmpty());
}

TEST_F(AppStateTest, BuildingTheServicesRunsNoCommand) {
    AppState& appState = makeState();
    const CellWatch watch = appState.servicesCell.watch();
    EXPECT_TRUE(appState.servicesCell.isCreated());
    // Gives work queued during the building a chance to run, so that a command merely posted to
    // the event loop would show up below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(platform.programRuns.isEmpty());
    EXPECT_TRUE(adb.invocations().isEmpty());
}

TEST_F(AppStateTest, FirstWatchOfTheDeviceListBuildsTheServicesAndListsOnce) {
    AppState& appState = makeState();
    const CellWatch watch = appState.devicesCell.watch();
    EXPECT_TRUE(appState.servicesCell.isCreated());
    // The computation starts inside watch(), before any event is handled.
    EXPECT_TRUE(appState.devicesCell.current().isLoading());

    EXPECT_EQ(serialsOf(listDevices(appState)), QStringList{"emulator-5554"});
    // The whole log is compared, so a second listing would fail here as well as a missing one.
    EXPECT_EQ(adb.invocations(), QList<QStringList>{{"devices"}});
    EXPECT_FALSE(appState.adbBinaryManagerCell.isCreated()) << "the locator cell is separate";
}

TEST_F(AppStateTest, DeviceListIsListedAfreshAfterItWasDroppedButTheSelectionStays) {
    AppState& appState = makeState();
    CellWatch watch = appState.devicesCell.watch();
    const QList<Device> devices = listDevices(appState);
    ASSERT_EQ(devices.size(), 1);
    appState.selectedDeviceCell.set(devices.first());

    watch.release();  // the selection screen left the stack
    EXPECT_FALSE(appState.devicesCell.current().hasContent());
    // The device now answers as offline, so a list kept from before, where it is online, can be
    // told from a fresh one.
    adb.on({"devices"}, {.stdOut = "List of devices attached\nemulator-5554\toffline\n"});

    watch = appState.devicesCell.watch();
    // Loading, not recomputing: the earlier list went with the watch, so there is nothing to show
    // meanwhile.
    EXPECT_TRUE(appState.devicesCell.current().isLoading())
        << appState.devicesCell.current().error.value_or("no error").toStdString();
    EXPECT_EQ(listDevices(appState).first().status, DeviceStatus::offline);
    EXPECT_EQ(adb.invocations().size(), 2);
    // The selection keeps the device as it was when it was clicked.
    ASSERT_TRUE(appState.selectedDeviceCell.get());
    EXPECT_EQ(appState.selectedDeviceCell.get()->status, DeviceStatus::online);
}

TEST_F(AppStateTest, RefreshClearsTheSelectionBeforeTheListIsRecomputed) {
    AppState& appState = makeState();
    const CellWatch watch = appState.devicesCell.watch();
    appState.selectedDeviceCell.set(listDevices(appState).first());

    // What the selection screen records each time the list changes.
    QList<std::pair<bool, bool>> recomputingWithSelection;
    // Connected after the first listing has finished, so the first entry belongs to the refresh.
    QObject::connect(&appState.devicesCell, &Cell::changed, [&] {
        recomputingWithSelection.append({appState.devicesCell.current().isRecomputing(),
                                         appState.selectedDeviceCell.get().has_value()});
    });

    // The refresh action of the selection screen.
    waitForTask(appState.servicesCell.get().resetConnection());
    // The order matters: invalidate() emits the change at once, so with these two lines swapped
    // the first entry would be {true, true}, a selection still set while its list is being
    // replaced.
    appState.selectedDeviceCell.set(std::nullopt);
    appState.devicesCell.invalidate();

    ASSERT_FALSE(recomputingWithSelection.isEmpty());
    EXPECT_EQ(recomputingWithSelection.first(), std::make_pair(true, false));
    // A cell invalidated under a watch keeps its value until the new one arrives, whereas one
    // whose watch is released loses it.
    EXPECT_EQ(appState.devicesCell.current().value.value().size(), 1) << "earlier list kept";
    // Lets the second listing finish, so that its command is in the log compared next.
    listDevices(appState);
    EXPECT_EQ(adb.invocations(),
              (QList<QStringList>{{"devices"}, {"kill-server"}, {"start-server"}, {"devices"}}));
}

TEST_F(AppStateTest, AdbPathCellUsesItsOwnManagerAndIsDroppedWhenUnwatched) {
    AppState& appState = makeState();
    CellWatch watch = appState.adbPathCell.watch();
    EXPECT_TRUE(appState.adbBinaryManagerCell.isCreated());
    // Asking for the path alone does not build the services, which have a manager of their own.
    EXPECT_FALSE(appState.servicesCell.isCreated());
    ASSERT_TRUE(waitUntil(&appState.adbPathCell, &Cell::changed,
                          [&] { return !appState.adbPathCell.current().computing; }));
    EXPECT_EQ(appState.adbPathCell.current().value, std::optional<QString>(adb.path()));

    watch.release();
    EXPECT_FALSE(appState.adbPathCell.current().hasContent());
    // Watched again, it asks its manager afresh; the manager answers from its remembered path.
    const qsizetype checksBefore = platform.existenceChecks.count(adb.path());
    watch = appState.adbPathCell.watch();
    ASSERT_TRUE(waitUntil(&appState.adbPathCell, &Cell::changed,
                          [&] { return !appState.adbPathCell.current().computing; }));
    // Exactly one more check of the file shows that the manager was asked again; a value kept by
    // the cell would have added none.
    EXPECT_EQ(platform.existenceChecks.count(adb.path()), checksBefore + 1);
    EXPECT_EQ(appState.adbPathCell.current().value, std::optional<QString>(adb.path()));
}

TEST_F(AppStateTest, UpdateCheckRunsOnceAndIsKept) {
    const UpdateInfo release{"1.0.5", "https://updates.zentrova.example/1.0.5", "", true};
    AppState& appState = makeState(release);
    CellWatch watch = appState.updateCheckCell.watch();
    ASSERT_TRUE(waitUntil(&appState.updateCheckCell, &Cell::changed,
                          [&] { return !appState.updateCheckCell.current().computing; }));
    EXPECT_EQ(appState.updateCheckCell.current().value, std::optional<UpdateInfo>(release));

    // The same release and watch that makes the device list start over leaves this cell's result
    // in place: the count stays at 1 and the value is there without waiting.
    watch.release();
    watch = appState.updateCheckCell.watch();
    EXPECT_EQ(updateChecks, 1);
    EXPECT_EQ(appState.updateCheckCell.current().value, std::optional<UpdateInfo>(release));
    EXPECT_TRUE(platform.programRuns.isEmpty()) << "the update check touches no ADB";
}

TEST_F(AppStateTest, ControllerRunsOnTheServicesOfTheDeviceListAndPublishesThroughTheCell) {
    AppState& appState = makeState();
    const CellWatch devicesWatch = appState.devicesCell.watch();
    ASSERT_EQ(serialsOf(listDevices(appState)), QStringList{"emulator-5554"});
    ASSERT_FALSE(platform.programRuns.isEmpty()) << "the services located ADB";
    // Forgets the search made for the listing, so that the empty log at the end speaks for the
    // provisioning run alone.
    platform.programRuns.clear();

    QDir(support.path()).mkpath("apk");
    writeApk(support.filePath("apk/ZENTROVA.apk"),
             {{"AndroidManifest.xml",
               agentManifest("com.morvell.emm", "com.morvell.emm.receiver.DeviceOwnerReceiver")}});
    const QStringList onDevice{"-s", "emulator-5554"};
    // The answers give only the leading arguments; what follows them, such as the file to install,
    // is left open.
    adb.on(onDevice + QStringList{"shell", "dpm", "list-owners"}, {.stdOut = "no owners"});
    adb.on(onDevice + QStringList{"install"}, {.stdOut = "Success"});
    adb.on(onDevice + QStringList{"shell", "pm", "path"}, {.stdOut = "package:/data/app/x"});
    adb.on(onDevice + QStringList{"shell", "dpm", "set-device-owner"}, {.stdOut = "Success"});

    const CellWatch watch = appState.autoProvisionCell.watch();
    AutoProvisionController& controller = appState.autoProvisionCell.get();
    EXPECT_EQ(controller.state().step, AutoProvisionStep::idle);
    int changes = 0;
    QObject::connect(&appState.autoProvisionCell, &Cell::changed, [&] { ++changes; });
    waitForTask(controller.start("emulator-5554"));

    EXPECT_EQ(controller.state().step, AutoProvisionStep::success)
        << controller.state().error.value_or("").toStdString();
    // The five states published after idle, the last of them success. The connection was made
    // before start(), so none is missed.
    EXPECT_EQ(changes, 5);
    // The device list's service already knew its ADB: a graph of the controller's own would
    // have searched for it again.
    EXPECT_TRUE(platform.programRuns.isEmpty());
    QStringList ran;
    for (const QStringList& args : adb.invocations()) ran << args.join(u' ');
    // One listing plus seven commands of the run. The reboot that ends it has no answer set above,
    // and the run still succeeds.
    ASSERT_EQ(ran.size(), 1 + 7) << ran.join(u'\n').toStdString();
    EXPECT_EQ(ran.last(), (onDevice + QStringList{"reboot"}).join(u' '));
}

TEST_F(AppStateTest, ABatchRunsAControllerPerDeviceOnTheOneServiceAndTheOneRecord) {
    // Replaces the fixture's single device, and must come before the watch that starts the
    // listing.
    adb.on({"devices"},
           {.stdOut = "List of devices attached\nemulator-5554\tdevice\nemulator-5556\tdevice\n"});
    AppState& appState = makeState();
    const CellWatch devicesWatch = appState.devicesCell.watch();
    const QList<Device> devices = listDevices(appState);
    ASSERT_EQ(devices.size(), 2);
    platform.programRuns.clear();

    QDir(support.path()).mkpath("apk");
    writeApk(support.filePath("apk/ZENTROVA.apk"),
             {{"AndroidManifest.xml",
               agentManifest("com.morvell.emm", "com.morvell.emm.receiver.DeviceOwnerReceiver")}});
    for (const Device& device : devices) {
        const QStringList onDevice{"-s", device.serial};
        adb.on(onDevice + QStringList{"shell", "dpm", "list-owners"}, {.stdOut = "no owners"});
        adb.on(onDevice + QStringList{"install"}, {.stdOut = "Success"});
        adb.on(onDevice + QStringList{"shell", "pm", "path"}, {.stdOut = "package:/data/app/x"});
        adb.on(onDevice + QStringList{"shell", "dpm", "set-device-owner"}, {.stdOut = "Success"});
    }

    const CellWatch batchWatch = appState.batchCell.watch();
    int changes = 0;
    QObject::connect(&appState.batchCell, &Cell::changed, [&] { ++changes; });
    EXPECT_EQ(appState.batchCell.get(), nullptr);
    const qsizetype listed = adb.invocations().size();
    ProvisioningBatch* batch = &appState.makeBatch(BatchDevice::connectedOf(devices));
    // The cell holds the very batch that was returned, so watchers and the caller act on one
    // object.
    EXPECT_EQ(appState.batchCell.get().get(), batch);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(adb.invocations().size(), listed) << "made, not started";
    batch->start();
    EXPECT_TRUE(batch->isRunning());
    // The batch's progress is relayed as changes of the cell, which is what wakes this wait.
    ASSERT_TRUE(
        waitUntil(&appState.batchCell, &Cell::changed, [&] { return !batch->isRunning(); }));
    EXPECT_EQ(batch->provisionedCount(), 2);
    // Every published state of both runs reached the cell's watchers.
    EXPECT_GE(changes, 1 + 2 * 5);
    // The device list's service already knew its ADB: the controllers run on it.
    EXPECT_TRUE(platform.programRuns.isEmpty());
    EXPECT_FALSE(appState.autoProvisionCell.isCreated()) << "the single flow's controller";

    // A single run afterwards writes to the same record, after the batch's rows.
    const CellWatch provisionWatch = appState.autoProvisionCell.watch();
    waitForTask(appState.autoProvisionCell.get().start("emulator-5554"));
    const auto record = RecordFile::readIn(support.path());
    ASSERT_TRUE(record.has_value());
    // Two rows from the batch and one from the single run: the later run appended to the record
    // rather than starting it anew.
    EXPECT_EQ(record->rows.size(), 3);

    appState.endBatch();
    EXPECT_EQ(appState.batchCell.get(), nullptr);
}

// The window closing mid-run (its state goes with it): the single run and the batch's running
// devices are recorded as interrupted at the step they had reached, as the terminal records
// them.
TEST_F(AppStateTest, ClosingWithRunsGoingRecordsThemAsInterrupted) {
    adb.on({"devices"},
           {.stdOut = "List of devices attached\nemulator-5554\tdevice\nR58M1\tdevice\n"
                      "R58M2\tdevice\n"});
    AppState& appState = makeState();
    QList<Device> devices;
    {
        // The watch lasts only for this block; the list is copied out, and the runs below do
        // without a watched device list.
        const CellWatch devicesWatch = appState.devicesCell.watch();
        devices = listDevices(appState);
    }
    ASSERT_EQ(devices.size(), 3);
    QDir(support.path()).mkpath("apk");
    writeApk(support.filePath("apk/ZENTROVA.apk"),
             {{"AndroidManifest.xml",
               agentManifest("com.morvell.emm", "com.morvell.emm.receiver.DeviceOwnerReceiver")}});
    adb.on({"-s", FakeAdb::anyArgument, "shell", "dpm", "list-owners"}, {.stdOut = "no owners"});
    // The install does not finish, which holds every run at that step until the state is
    // destroyed.
    adb.on({"-s", FakeAdb::anyArgument, "install"}, {.hang = true});

    const CellWatch provisionWatch = appState.autoProvisionCell.watch();
    // The task is not waited for, since it cannot end while the install hangs.
    appState.autoProvisionCell.get().start("emulator-5554");
    const CellWatch batchWatch = appState.batchCell.watch();
    appState.makeBatch({BatchDevice{devices[1], false}, BatchDevice{devices[2], false}}).start();
    ASSERT_TRUE(waitUntil([&] {
        int installs = 0;
        // The arguments are "-s", the serial, then the command, so the command is at index 2.
        // value() gives an empty string for a shorter list such as {"devices"}, where at() would
        // be out of range.
        for (const QStringList& args : adb.invocations()) installs += args.value(2) == "install";
        return installs == 3;
    }));

    // The record is read straight afterwards with no events handled in between, so the rows must
    // be written by the time the destructor returns.
    state.reset();
    const auto record = RecordFile::readIn(support.path());
    ASSERT_TRUE(record.has_value());
    ASSERT_EQ(record->rows.size(), 3);
    QList<QStringList> runs;
    // Takes columns 2 to 5: the serial, an empty field, the outcome and the step reached. The
    // first two columns are not compared.
    for (const QStringList& row : record->rows) runs.append(row.mid(2, 4));
    for (const char* serial : {"emulator-5554", "R58M1", "R58M2"}) {
        // Looked up by content, because the test does not fix the order in which the three runs
        // are recorded.
        EXPECT_TRUE(runs.contains(QStringList{serial, "", "interrupted", "installingApk"}))
            << serial;
    }
}

TEST_F(AppStateTest, AChosenAdbIsUsedWithoutSearching) {
    AppState& appState = makeState();
    // Chosen before any watch, so the first listing already has its path. The one choice reaches
    // both the services' manager and the separate one behind adbPathCell.
    appState.services().chooseAdb(adb.path());
    EXPECT_EQ(adbPathAfterListing(appState), std::optional<QString>(adb.path()));
    EXPECT_TRUE(platform.programRuns.isEmpty()) << "neither manager searched";
    EXPECT_EQ(adb.invocations(), QList<QStringList>{{"devices"}});
}

// As the command line does with --adb: the named program is checked by the locator first, and
// chosen after; the locator that checked it then holds it too, and no search runs.
TEST_F(AppStateTest, AnAdbChosenAfterTheLocatorCheckedItIsUsedWithoutSearching) {
    AppState& appState = makeState();
    ASSERT_TRUE(waitForTask(appState.adbBinaryManagerCell.get().validateAdb(adb.path())));
    appState.services().chooseAdb(adb.path());
    EXPECT_EQ(adbPathAfterListing(appState), std::optional<QString>(adb.path()));
    // The check goes through the platform and so appears in this log, not among adb's invocations.
    // A search by either manager would add an entry.
    EXPECT_EQ(platform.programRuns, (QList<QStringList>{{adb.path(), "version"}}))
        << "only the check of the named program";
}

TEST_F(AppStateTest, ReReadingTheDevicesLooksForAdbAgain) {
    bool adbInstalled = false;
    // Replaces the fixture's search with one that asks the flag each time, so changing the flag
    // alters what later searches find.
    platform.findAdbOnSearchPath(adb.path(), support.path(), [&] { return adbInstalled; });
    AppState& appState = makeState();
    const CellWatch devicesWatch = appState.devicesCell.watch();
    const CellWatch pathWatch = appState.adbPathCell.watch();
    const auto waitForBoth = [&] {
        return waitUntil(&appState.devicesCell, &Cell::changed,
                         [&] { return !appState.devicesCell.current().computing; }) &&
               waitUntil(&appState.adbPathCell, &Cell::changed,
                         [&] { return !appState.adbPathCell.current().computing; });
    };
    ASSERT_TRUE(waitForBoth());
    EXPECT_EQ(appState.devicesCell.current().error, "ADB not found in PATH");
    // The type is checked besides the text, so that code can tell a missing ADB from other
    // failures without reading the message.
    EXPECT_TRUE(appState.devicesCell.current().failedWith<AdbUnavailableException>());
    // The outer optional is filled and the inner one empty: the path was computed, and the answer
    // is that there is none. A cell without a value would have an empty outer one.
    EXPECT_EQ(appState.adbPathCell.current().value,
              std::optional<std::optional<QString>>(std::optional<QString>()));

    // ADB installed by hand, then the list read again.
    adbInstalled = true;
    appState.devicesCell.invalidate();
    // Only the device list was invalidated, yet the path cell recomputes with it; otherwise it
    // would go on reporting no ADB after one was found.
    EXPECT_TRUE(appState.adbPathCell.current().isRecomputing());
    ASSERT_TRUE(waitForBoth());
    EXPECT_EQ(appState.adbPathCell.current().value, std::optional<QString>(adb.path()));
    EXPECT_EQ(serialsOf(listDevices(appState)), QStringList{"emulator-5554"});
    // A listing that succeeds also clears the error left by the failed one.
    EXPECT_FALSE(appState.devicesCell.current().error);
}
