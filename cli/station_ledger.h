#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "adb/device.h"

// Which devices station mode provisions: each serial once, as soon as it is Connected (an
// unauthorized one once the technician has allowed USB debugging). A device whose run failed
// is provisioned again only after it was unplugged and plugged in; one that succeeded never
// again (it reboots, and comes back Connected, at the end of its run).
class StationLedger {
public:
    // The devices the adb server lists now; gives the serials to start, in listed order.
    QStringList observe(const QList<Device>& devices);
    // A run that was started has ended.
    void finished(const QString& serial, bool provisioned);

private:
    enum class Outcome { running, provisioned, failed };

    QHash<QString, Outcome> m_outcomes;
    QSet<QString> m_listed;  // in the latest listing
};
