// Which devices station mode starts, listing after listing.
#include "cli/station_ledger.h"

#include <gtest/gtest.h>

namespace {

// One event of a station's life: a listing (the serials it starts are expected) or a run's end.
struct Event {
    // Read only when finished is empty; an event that ends a run leaves this and starts untouched.
    QList<Device> listing;
    QStringList starts;
    // The serial whose run ended, and whether it was provisioned.
    std::optional<std::pair<QString, bool>> finished = std::nullopt;
};

Device device(const char* serial, DeviceStatus status = DeviceStatus::online) {
    return {serial, serial, status};
}

// Without a second argument the listing must start nothing, which is how the cases below express
// that a device waits.
Event listed(QList<Device> devices, QStringList starts = {}) { return {devices, starts}; }
Event ended(const char* serial, bool provisioned) {
    return {{}, {}, std::pair<QString, bool>(serial, provisioned)};
}

// The order of events is the substance of a case, because what a listing starts depends on the
// listings and run ends before it.
struct LedgerCase {
    const char* name;
    QList<Event> events;
};

class StationLedgerRun : public ::testing::TestWithParam<LedgerCase> {};

TEST_P(StationLedgerRun, StartsEachDeviceWhenItShould) {
    // One ledger lives through the whole sequence; a fresh one per event would forget which
    // devices run, failed or are done.
    StationLedger ledger;
    int index = 0;
    for (const Event& event : GetParam().events) {
        if (event.finished) {
            ledger.finished(event.finished->first, event.finished->second);
        } else {
            // A mismatch does not stop the sequence, so later events may fail merely as a
            // consequence. The lowest index reported is the one to look at first.
            EXPECT_EQ(ledger.observe(event.listing).starts, event.starts) << "event " << index;
        }
        // Run ends count too, so the number matches the position in the case's list.
        ++index;
    }
}

using S = DeviceStatus;

// Only a listing without the device counts as unplugging it; a listing that shows it offline does
// not. After a failed run, A online, offline, online starts nothing, but A missing and then online
// starts it again. The absence may also come before the failure is reported. While a run is still
// going, or after it succeeded, absence changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Stations, StationLedgerRun,
    ::testing::Values(
        LedgerCase{"ConnectedDevicesStartInListedOrder",
                   {listed({device("B"), device("A")}, {"B", "A"})}},
        LedgerCase{"OnlyConnectedOnesStart",
                   {listed({device("A", S::offline), device("B", S::unauthorized),
                            device("C", S::unknown), device("D")},
                           {"D"})}},
        LedgerCase{"UnauthorizedStartsOnceAllowed",
                   {listed({device("A", S::unauthorized)}), listed({device("A")}, {"A"})}},
        LedgerCase{"ARunningDeviceIsNotStartedTwice",
                   {listed({device("A")}, {"A"}), listed({device("A"), device("B")}, {"B"}),
                    listed({}), listed({device("A")})}},
        // It reboots at the end of its run and comes back Connected.
        LedgerCase{"AProvisionedDeviceNeverAgain",
                   {listed({device("A")}, {"A"}), ended("A", true), listed({}),
                    listed({device("A", S::offline)}), listed({device("A")})}},
        LedgerCase{"AFailedDeviceStillPluggedInWaits",
                   {listed({device("A")}, {"A"}), ended("A", false), listed({device("A")}),
                    listed({device("A", S::offline)}), listed({device("A")})}},
        LedgerCase{"AFailedDeviceRunsAgainAfterUnplugAndPlugIn",
                   {listed({device("A")}, {"A"}), ended("A", false), listed({}),
                    listed({device("A", S::unauthorized)}), listed({device("A")}, {"A"}),
                    ended("A", true), listed({}), listed({device("A")})}},
        LedgerCase{"UnpluggedWhileItsRunFailedRunsAgainWhenBack",
                   {listed({device("A")}, {"A"}), listed({}), ended("A", false),
                    listed({device("A")}, {"A"})}}),
    [](const auto& info) { return std::string(info.param.name); });

// A device the station leaves waiting says why, once: not at every listing of a busy hub.
TEST(StationLedger, SaysOnceWhyAListedDeviceWaits) {
    StationLedger ledger;
    // This first listing also starts B, which the test does not check here. Only A has something
    // to say, as B is not waiting.
    EXPECT_EQ(ledger.observe({device("A", S::unauthorized), device("B")}).notices,
              QStringList{"A  waiting for USB debugging to be accepted"});
    EXPECT_EQ(ledger.observe({device("A", S::unauthorized), device("B")}).notices, QStringList());
    // The end of the run alone produces no notice; the next listing that contains B does. A was
    // already announced, so B's line stands alone there.
    ledger.finished("B", true);
    // B rebooted at the end of its run and is back.
    EXPECT_EQ(ledger.observe({device("A", S::unauthorized), device("B")}).notices,
              QStringList{"B  already provisioned in this session"});
    EXPECT_EQ(ledger.observe({device("B")}).notices, QStringList());
    // Having been announced as waiting does not hold A back once it is online. B is listed as well
    // but stays out of starts, since its run succeeded.
    EXPECT_EQ(ledger.observe({device("A"), device("B")}).starts, QStringList{"A"});
}

}  // namespace
