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
// failure, hang or unplugging never touches another's run: the one runner of the window's batch,
// `run` and `watch`. At most `limit` devices run at a time; the others wait their turn in list
// order. A device sharing its serial with another is never run. Devices come as a fixed list or
// one by one as they arrive.
class ProvisioningBatch : public QObject {
    Q_OBJECT
public:
    using MakeController = std::function<std::unique_ptr<AutoProvisionController>()>;

    // The adb server serves every device at once; beyond this many installs at a time the
    // shared USB bus, not the devices, sets the pace.
    static constexpr int defaultLimit = 16;

    enum class Phase { waiting, running, provisioned, failed, interrupted };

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
    // Every device that runs has ended, and each one's row is in the provisioning record (a
    // run refused before it began has none).
    bool isRecorded() const;

    // Runs every device that can run, up to the limit at a time.
    void start();
    // Runs the devices whose latest run failed again; the others keep what they have.
    void retryFailed();
    // A device that arrived: added at the end of the list, not run yet; its index.
    int add(BatchDevice device);
    // The index of the device with `serial`, or -1.
    int indexOf(const QString& serial) const;
    // Runs the device at `index` (again), in its turn; nothing for one that never runs or runs.
    void run(int index);
    // For a program about to end: every running device's run is recorded as interrupted and
    // reports nothing more, and the waiting ones never start. The devices cut short, with
    // whether each one's row reached the record.
    QList<std::pair<int, bool>> interruptRunning();

signals:
    void changed();
    // The device at `index` published a new state.
    void entryChanged(int index);

private:
    struct Slot;

    Phase phaseOf(const Slot& slot) const;
    // Starts waiting devices, in list order, while fewer than the limit run.
    void startWaiting();

    MakeController m_makeController;
    std::vector<Slot> m_slots;
    int m_limit;
    bool m_starting = false;
};
