// AppServices' device tracker, in a file of its own: only a program that tracks devices links
// it, and with it the network library the tracker's socket needs.
#include "adb/adb_runner.h"
#include "adb/device_tracker.h"
#include "state/app_services.h"

DeviceTracker& AppServices::deviceTracker(const QString& adbPath) {
    if (!m_tracker) {
        m_tracker = new DeviceTracker(AdbRunner(adbPath), DeviceTracker::serverPortOf(m_platform),
                                      DeviceTracker::steadyFollowing, this);
    }
    return *m_tracker;
}
