#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "adb/device.h"
#include "provisioning/auto_provision_state.h"

// How results are written on standard output: lines for a person, or JSON for a script (one
// array for a listing, one object per line for provisioning). Every text ends with a line
// break.
class OutputFormat {
public:
    enum class Style { human, json };

    explicit OutputFormat(Style style) : m_style(style) {}

    // The attached devices: "<serial><TAB><status label>" per device, or one JSON array of
    // {"serial", "status"}.
    QString devices(const QList<Device>& devices) const;
    // One published state of a run: "<serial>  <what it does>", or at its end "provisioned"
    // with the IMEI, or "failed" with the cause; as JSON {"serial", "step", "failedStep",
    // "imei", "error", "cause", "recorded"}. Empty for a state that is not part of a run (idle).
    QString stateChange(const AutoProvisionState& state) const;
    // A device that waits for its turn while as many as the runner allows are running.
    QString waiting(const QString& serial) const;
    // A run cut short at the running step `at` (nothing when it had not started) when the
    // program was ended during it.
    QString interrupted(const QString& serial, std::optional<AutoProvisionStep> at,
                        bool recorded) const;

private:
    Style m_style;
};
