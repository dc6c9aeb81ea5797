#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "core/icon.h"
#include "provisioning/auto_provision_state.h"

// Everything the technician is shown of one step of a provisioning run, wherever it shows: the
// provisioning screen's step list, bar and status line, a batch row and the terminal.
struct ProvisioningStep {
    AutoProvisionStep step;
    // The value's own name, such as "installingApk": the record and the JSON Lines use it.
    QString name;
    // The step list's row; empty for a step that is not running.
    QString label;
    std::optional<Icon> icon;
    // What the running step is doing: "Installing APK on device...". Empty when not running.
    QString statusLine;
    // A batch row's status, briefer where the status line is long.
    QString briefStatusLine;
    // How far the bar has filled: the step's position out of five.
    double fraction = 0.0;

    bool isRunning() const { return !statusLine.isEmpty(); }

    // The step's description.
    static const ProvisioningStep& of(AutoProvisionStep step);
    // The four running steps in their order, as the step list shows them.
    static QList<ProvisioningStep> running();
};
