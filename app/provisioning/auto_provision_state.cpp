#include "provisioning/auto_provision_state.h"

#include "provisioning/record_text.h"

QString stepName(AutoProvisionStep step) {
    switch (step) {
        case AutoProvisionStep::idle:
            return QStringLiteral("idle");
        case AutoProvisionStep::extractingApk:
            return QStringLiteral("extractingApk");
        case AutoProvisionStep::installingApk:
            return QStringLiteral("installingApk");
        case AutoProvisionStep::settingDeviceOwner:
            return QStringLiteral("settingDeviceOwner");
        case AutoProvisionStep::rebooting:
            return QStringLiteral("rebooting");
        case AutoProvisionStep::success:
            return QStringLiteral("success");
        case AutoProvisionStep::error:
            return QStringLiteral("error");
    }
    return QString();
}

QString stepStatusLine(AutoProvisionStep step) {
    switch (step) {
        case AutoProvisionStep::extractingApk:
            return QStringLiteral("Extracting APK from assets...");
        case AutoProvisionStep::installingApk:
            return QStringLiteral("Installing APK on device...");
        case AutoProvisionStep::settingDeviceOwner:
            return QStringLiteral("Setting device owner...");
        case AutoProvisionStep::rebooting:
            return QStringLiteral("Rebooting device...");
        case AutoProvisionStep::idle:
        case AutoProvisionStep::success:
        case AutoProvisionStep::error:
            break;
    }
    return QString();
}

QString toString(AutoProvisionStep step) {
    return QStringLiteral("AutoProvisionStep.") + stepName(step);
}

std::shared_ptr<const AutoProvisionState> AutoProvisionState::initial() {
    static const auto idle = std::make_shared<const AutoProvisionState>();
    return idle;
}

QString AutoProvisionState::toString() const {
    return QStringLiteral("AutoProvisionState(step: %1, serial: %2, imei: %3, error: %4)")
        .arg(::toString(step), optionalText(serial), optionalText(imei), optionalText(error));
}
