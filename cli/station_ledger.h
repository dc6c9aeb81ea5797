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
    // What one listing asks of the station.
    struct Observation {
        QStringList starts;  // the serials to start, in listed order
        // Why a listed device waits, said once per device: "<serial>  <why>".
        QStringList notices;
    };

    // The devices the adb server lists now.
    Observation observe(const QList<Device>& devices);
    // A run that was started has ended.
    void finished(const QString& serial, bool provisioned);

private:
    enum class Outcome { running, provisioned, failed };

    QHash<QString, Outcome> m_outcomes;
    QSet<QString> m_listed;   // in the latest listing
    QSet<QString> m_noticed;  // notices already given, each as its line
};
