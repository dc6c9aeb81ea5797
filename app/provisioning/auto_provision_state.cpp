/*
 * Builds the text forms of a step and of a state, both resting on the name that ProvisioningStep
 * holds for the step, and creates the shared idle state.
 */
#include "provisioning/auto_provision_state.h"

#include "provisioning/provisioning_step.h"
#include "provisioning/record_text.h"

QString stepName(AutoProvisionStep step) { return ProvisioningStep::of(step).name; }

QString toString(AutoProvisionStep step) {
    return QStringLiteral("AutoProvisionStep.") + stepName(step);
}

std::shared_ptr<const AutoProvisionState> AutoProvisionState::initial() {
    static const auto idle = std::make_shared<const AutoProvisionState>();
    return idle;
}

QString AutoProvisionState::toString() const {
    // The leading :: is needed: inside this member, a plain toString would find only the member,
    // which takes no argument.
    return QStringLiteral("AutoProvisionState(step: %1, serial: %2, imei: %3, error: %4)")
        .arg(::toString(step), optionalText(serial), optionalText(imei), optionalText(error));
}
