#pragma once

#include <QList>
#include <QObject>
#include <functional>
#include <memory>
#include <vector>

#include "provisioning/auto_provision_state.h"
#include "provisioning/batch_device.h"

class AutoProvisionController;

// Several devices provisioned at once, each by a controller of its own, so that one device's
// failure, hang or unplugging never touches another's run. At most `limit` devices run at a
// time; the others wait their turn in list order. A device sharing its serial with another is
// never run.
class ProvisioningBatch : public QObject {
    Q_OBJECT
public:
    using MakeController = std::function<std::unique_ptr<AutoProvisionController>()>;

    // The adb server serves every device at once; beyond this many installs at a time the
    // shared USB bus, not the devices, sets the pace.
    static constexpr int defaultLimit = 16;

    enum class Phase { waiting, running, provisioned, failed };

    // Where one device of the batch stands.
    struct Entry {
        BatchDevice device;
        Phase phase;
        // Its run's latest state; idle before its first run and for a device that never runs.
        AutoProvisionState state;
    };

    ProvisioningBatch(QList<BatchDevice> devices, const MakeController& makeController,
                      int limit = defaultLimit, QObject* parent = nullptr);
    ~ProvisioningBatch() override;

    int size() const;
    Entry entry(int index) const;

    // Of the devices that run: how many there are, how many are provisioned and how many
    // failed in their latest run.
    int runnableCount() const;
    int provisionedCount() const;
    int failedCount() const;
    // A device that runs is waiting or running.
    bool isRunning() const;
    // Every device that runs has ended, and each one's row is in the provisioning record.
    bool isRecorded() const;

    // Runs every device that can run, up to the limit at a time.
    void start();
    // Runs the devices whose latest run failed again; the others keep what they have.
    void retryFailed();

signals:
    void changed();

private:
    struct Slot;

    Phase phaseOf(const Slot& slot) const;
    // Starts waiting devices, in list order, while fewer than the limit run.
    void startWaiting();

    std::vector<Slot> m_slots;
    int m_limit;
    bool m_starting = false;
};
