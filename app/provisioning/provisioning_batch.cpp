#include "provisioning/provisioning_batch.h"

#include <algorithm>

#include "provisioning/auto_provision_controller.h"

struct ProvisioningBatch::Slot {
    BatchDevice device;
    // Nothing for a device that never runs.
    std::unique_ptr<AutoProvisionController> controller;
    bool waiting = false;
    // Its latest run was cut short, or it never started, when the program ended.
    bool interrupted = false;
};

ProvisioningBatch::ProvisioningBatch(QList<BatchDevice> devices,
                                     const MakeController& makeController, int limit,
                                     QObject* parent)
    : QObject(parent), m_makeController(makeController), m_limit(std::max(limit, 1)) {
    m_slots.reserve(devices.size());
    for (BatchDevice& device : devices) add(std::move(device));
}

int ProvisioningBatch::add(BatchDevice device) {
    const int index = size();
    Slot slot{std::move(device), nullptr};
    if (!slot.device.sharesSerial) {
        slot.controller = m_makeController();
        // Devices are only ever added at the end: the index stays the device's.
        // A device's end is told before the device that takes its place starts.
        connect(slot.controller.get(), &AutoProvisionController::stateChanged, this, [this, index] {
            emit entryChanged(index);
            startWaiting();
            emit changed();
        });
    }
    m_slots.push_back(std::move(slot));
    return index;
}

// Runs still going carry on without their controllers: they check for them after every wait.
ProvisioningBatch::~ProvisioningBatch() = default;

int ProvisioningBatch::size() const { return int(m_slots.size()); }

ProvisioningBatch::Entry ProvisioningBatch::entry(int index) const {
    const Slot& slot = m_slots.at(index);
    return Entry{slot.device, phaseOf(slot),
                 slot.controller ? slot.controller->state() : *AutoProvisionState::initial()};
}

ProvisioningBatch::Phase ProvisioningBatch::phaseOf(const Slot& slot) const {
    if (!slot.controller) return Phase::failed;
    if (slot.interrupted) return Phase::interrupted;
    if (slot.waiting) return Phase::waiting;
    switch (slot.controller->state().step) {
        case AutoProvisionStep::success:
            return Phase::provisioned;
        case AutoProvisionStep::error:
            return Phase::failed;
        case AutoProvisionStep::idle:
            return Phase::waiting;
        default:
            return Phase::running;
    }
}

int ProvisioningBatch::runnableCount() const {
    return int(std::count_if(m_slots.begin(), m_slots.end(),
                             [](const Slot& slot) { return slot.controller != nullptr; }));
}

int ProvisioningBatch::provisionedCount() const {
    return int(std::count_if(m_slots.begin(), m_slots.end(), [this](const Slot& slot) {
        return phaseOf(slot) == Phase::provisioned;
    }));
}

int ProvisioningBatch::failedCount() const {
    return int(std::count_if(m_slots.begin(), m_slots.end(), [this](const Slot& slot) {
        return slot.controller && phaseOf(slot) == Phase::failed;
    }));
}

bool ProvisioningBatch::isRunning() const {
    return std::any_of(m_slots.begin(), m_slots.end(), [this](const Slot& slot) {
        const Phase phase = phaseOf(slot);
        return phase == Phase::waiting || phase == Phase::running;
    });
}

bool ProvisioningBatch::isRecorded() const {
    return !isRunning() && std::all_of(m_slots.begin(), m_slots.end(), [](const Slot& slot) {
        if (!slot.controller) return true;
        // A failure that is neither recorded nor failed to be is a run refused before it
        // began (its phone claimed elsewhere): it has no row.
        const AutoProvisionState& ended = slot.controller->state();
        return ended.recorded || (ended.step == AutoProvisionStep::error && !ended.recordError);
    });
}

void ProvisioningBatch::start() {
    for (Slot& slot : m_slots) {
        slot.waiting = slot.controller != nullptr;
        slot.interrupted = false;
    }
    startWaiting();
    emit changed();
}

void ProvisioningBatch::retryFailed() {
    for (Slot& slot : m_slots) {
        if (slot.controller && phaseOf(slot) == Phase::failed) slot.waiting = true;
    }
    startWaiting();
    emit changed();
}

int ProvisioningBatch::indexOf(const QString& serial) const {
    const auto found = std::find_if(m_slots.begin(), m_slots.end(), [&](const Slot& slot) {
        return slot.device.device.serial == serial;
    });
    return found == m_slots.end() ? -1 : int(found - m_slots.begin());
}

void ProvisioningBatch::run(int index) {
    Slot& slot = m_slots.at(index);
    const Phase phase = phaseOf(slot);
    if (!slot.controller || phase == Phase::running || slot.waiting) return;
    slot.interrupted = false;
    slot.waiting = true;
    startWaiting();
    emit changed();
}

QList<std::pair<int, bool>> ProvisioningBatch::interruptRunning() {
    QList<std::pair<int, bool>> cut;
    for (int index = 0; index < size(); ++index) {
        Slot& slot = m_slots.at(index);
        const Phase phase = phaseOf(slot);
        if (phase != Phase::running && !slot.waiting) continue;
        const bool recorded = phase == Phase::running && slot.controller->interrupt();
        slot.waiting = false;
        slot.interrupted = true;
        cut.append({index, recorded});
    }
    if (!cut.isEmpty()) emit changed();
    return cut;
}

void ProvisioningBatch::startWaiting() {
    // A run that ends at once (no temporary folder) publishes its end inside start(), which
    // comes back here: the outer loop goes on with the next device.
    if (m_starting) return;
    m_starting = true;
    const auto running = [this] {
        return std::count_if(m_slots.begin(), m_slots.end(),
                             [this](const Slot& slot) { return phaseOf(slot) == Phase::running; });
    };
    for (Slot& slot : m_slots) {
        if (running() >= m_limit) break;
        if (!slot.waiting) continue;
        slot.waiting = false;
        // Not awaited: the run reports through its controller's states.
        slot.controller->start(slot.device.device.serial);
    }
    m_starting = false;
}
