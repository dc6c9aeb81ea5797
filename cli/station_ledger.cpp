#include "cli/station_ledger.h"

QStringList StationLedger::observe(const QList<Device>& devices) {
    m_listed.clear();
    for (const Device& device : devices) m_listed.insert(device.serial);
    // Unplugged after it failed: the next time it is Connected it runs again.
    m_outcomes.removeIf([this](const auto& entry) {
        return entry.value() == Outcome::failed && !m_listed.contains(entry.key());
    });
    QStringList toStart;
    for (const Device& device : devices) {
        if (device.status != DeviceStatus::online || m_outcomes.contains(device.serial)) continue;
        m_outcomes.insert(device.serial, Outcome::running);
        toStart.append(device.serial);
    }
    return toStart;
}

void StationLedger::finished(const QString& serial, bool provisioned) {
    // A device unplugged while its run was failing has already been unplugged.
    if (!provisioned && !m_listed.contains(serial)) {
        m_outcomes.remove(serial);
        return;
    }
    m_outcomes.insert(serial, provisioned ? Outcome::provisioned : Outcome::failed);
}
