#pragma once

#include <QString>
#include <memory>
#include <optional>

// Where a provisioning run stands. The order matters: screens compare positions.
enum class AutoProvisionStep {
    idle,
    extractingApk,
    installingApk,
    settingDeviceOwner,
    rebooting,
    success,
    error,
};

// The value's own name, such as "installingApk".
QString stepName(AutoProvisionStep step);
QString toString(AutoProvisionStep step);

// One published moment of a provisioning run. Immutable: every change is a new record.
struct AutoProvisionState {
    AutoProvisionStep step = AutoProvisionStep::idle;
    std::optional<QString> serial;
    std::optional<QString> imei;
    std::optional<QString> error;
    // In an error state, the running step the run stopped at; nothing when it stopped before
    // its first step.
    std::optional<AutoProvisionStep> failedStep = std::nullopt;
    // Set only in a final state whose row reached the provisioning record.
    bool recorded = false;
    // In a final state whose row did not: why, with the record's path.
    std::optional<QString> recordError = std::nullopt;

    // The one shared idle instance: the first state, and what reset and retry go back to.
    static std::shared_ptr<const AutoProvisionState> initial();

    QString toString() const;
};
