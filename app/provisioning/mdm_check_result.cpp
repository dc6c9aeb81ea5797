/*
 * Builds the two kinds of verdict and their text form: an allowed one carries no error, a refused
 * one takes one, and either may name the owner.
 */
#include "provisioning/mdm_check_result.h"

#include "provisioning/record_text.h"

MdmCheckResult MdmCheckResult::allowed(std::optional<QString> ownerComponent) {
    // Filled in declaration order; owner and error share a type, so swapping them in the struct
    // would still compile.
    return {true, std::move(ownerComponent), std::nullopt};
}

MdmCheckResult MdmCheckResult::refused(QString error, std::optional<QString> ownerComponent) {
    return {false, std::move(ownerComponent), std::move(error)};
}

QString MdmCheckResult::toString() const {
    return QStringLiteral("MdmCheckResult(canProvision: %1, ownerComponent: %2, error: %3)")
        .arg(boolText(canProvision), optionalText(ownerComponent), optionalText(error));
}
