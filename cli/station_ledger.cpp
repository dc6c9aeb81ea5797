/*
 * Decides from successive listings which serials to start, keeping one outcome per serial; a
 * serial without an outcome is free to start. observe() marks a serial as running when it hands it
 * out, so later listings do not start it twice, and finished() settles that mark.
 */
#include "cli/station_ledger.h"

namespace {

const QString awaitingAuthorization = QStringLiteral("waiting for USB debugging to be accepted");
const QString alreadyProvisioned = QStringLiteral("already provisioned in this session");

}  // namespace

StationLedger::Observation StationLedger::observe(const QList<Device>& devices) {
    m_listed.clear();
    for (const Device& device : devices) m_listed.insert(device.serial);
    // Unplugged after it failed: the next time it is Connected it runs again.
    m_outcomes.removeIf([this](const auto& entry) {
        // Running and provisioned entries survive an unplugging, so a device that drops out while
        // it reboots is not started again.
        return entry.value() == Outcome::failed && !m_listed.contains(entry.key());
    });
    Observation observation;
    const auto notice = [&](const Device& device, const QString& why) {
        const QString line = device.serial + QStringLiteral("  ") + why;
        // Keyed by the whole line, so one device can still be given each of the two reasons once.
        if (!m_noticed.contains(line)) observation.notices.append(line);
        m_noticed.insert(line);
    };
    for (const Device& device : devices) {
        if (device.status == DeviceStatus::unauthorized) notice(device, awaitingAuthorization);
        if (device.status != DeviceStatus::online) continue;
        const auto known = m_outcomes.constFind(device.serial);
        if (known == m_outcomes.cend()) {
            m_outcomes.insert(device.serial, Outcome::running);
            observation.starts.append(device.serial);
        } else if (*known == Outcome::provisioned) {
            notice(device, alreadyProvisioned);
        }
    }
    return observation;
}

void StationLedger::finished(const QString& serial, bool provisioned) {
    // A device unplugged while its run was failing has already been unplugged.
    if (!provisioned && !m_listed.contains(serial)) {
        // Stored as failed, it would be held back if it were plugged in again before the next
        // listing.
        m_outcomes.remove(serial);
        return;
    }
    m_outcomes.insert(serial, provisioned ? Outcome::provisioned : Outcome::failed);
}
