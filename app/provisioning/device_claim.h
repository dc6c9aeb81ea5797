#pragma once

#include <QString>
#include <memory>

#include "core/process_lock.h"

class Platform;

// One phone claimed for one run across every process of the program this user runs (windows,
// stations, terminal runs): a lock per serial in the support folder, which the system frees
// when its process ends, so a process that crashed leaves nothing claimed. The claim ends with
// this object.
class DeviceClaim {
public:
    enum class Outcome { claimed, heldElsewhere, unavailable };

    // Claims the phone with `serial`. `heldElsewhere` when another run holds it, in any process
    // (this one too); `unavailable` when no lock can be made here (no support folder): the
    // caller runs without, as it did before claims existed.
    static std::pair<Outcome, std::unique_ptr<DeviceClaim>> claim(Platform& platform,
                                                                  const QString& serial);

    // What a run that finds its phone claimed says.
    static inline const QString heldElsewhereText =
        QStringLiteral("This phone is being provisioned by another window or station.");

private:
    explicit DeviceClaim(std::unique_ptr<ProcessLock> lock) : m_lock(std::move(lock)) {}

    std::unique_ptr<ProcessLock> m_lock;
};
