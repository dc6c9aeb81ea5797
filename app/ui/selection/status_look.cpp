#include "ui/selection/status_look.h"

#include "ui/look/palette.h"

StatusLook StatusLook::of(DeviceStatus status) {
    switch (status) {
        case DeviceStatus::online:
            return {QStringLiteral("Connected"), Palette::positive, true, true, true};
        case DeviceStatus::usbReady:
            return {QStringLiteral("USB Ready"), Palette::info, true, true, true};
        case DeviceStatus::offline:
            return {QStringLiteral("Offline"), Palette::textMuted, false, false, false};
        case DeviceStatus::unauthorized:
            return {QStringLiteral("Unauthorized"), Palette::warning, true, false, false};
        case DeviceStatus::unknown:
            break;
    }
    return {QStringLiteral("Unknown"), Palette::textMuted, false, false, false};
}
