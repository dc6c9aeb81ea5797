/*
 * Keeps one fixed table with the texts, icon and bar fraction of each step, and answers both
 * lookups from it. of() uses the enumerator's numeric value as the index, while running() picks
 * the rows that have a status line.
 */
#include "provisioning/provisioning_step.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

using Step = AutoProvisionStep;

// In the order of the enumeration, so that a step's position is its index.
const std::array<ProvisioningStep, 7>& steps() {
    // Built once, on the first call, and kept until the program exits, so references given out by
    // of() stay valid.
    static const std::array<ProvisioningStep, 7> table = {{
        {Step::idle, u"idle"_s, {}, std::nullopt, {}, {}, 0.0},
        {Step::extractingApk, u"extractingApk"_s, u"Extract APK"_s, Icon::extract,
         u"Extracting APK from assets..."_s, u"Extracting APK..."_s, 0.2},
        {Step::installingApk, u"installingApk"_s, u"Install APK"_s, Icon::download,
         u"Installing APK on device..."_s, u"Installing APK on device..."_s, 0.4},
        {Step::settingDeviceOwner, u"settingDeviceOwner"_s, u"Set Device Admin"_s,
         Icon::deviceAdmin, u"Setting device owner..."_s, u"Setting device owner..."_s, 0.6},
        {Step::rebooting, u"rebooting"_s, u"Reboot Device"_s, Icon::refresh,
         u"Rebooting device..."_s, u"Rebooting device..."_s, 0.8},
        {Step::success, u"success"_s, {}, std::nullopt, {}, {}, 0.0},
        {Step::error, u"error"_s, {}, std::nullopt, {}, {}, 0.0},
    }};
    return table;
}

}  // namespace

const ProvisioningStep& ProvisioningStep::of(AutoProvisionStep step) {
    return steps().at(std::size_t(step));
}

QList<ProvisioningStep> ProvisioningStep::running() {
    QList<ProvisioningStep> running;
    for (const ProvisioningStep& step : steps()) {
        // Idle, success and error have empty status lines and drop out, leaving four of the seven
        // rows.
        if (step.isRunning()) running.append(step);
    }
    return running;
}
