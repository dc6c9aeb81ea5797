/*
 * Maps each device status to its label, colour and three permissions in one table, which the
 * widgets ask instead of testing statuses themselves.
 */
#include "ui/selection/status_look.h"

#include "ui/look/palette.h"

StatusLook StatusLook::of(DeviceStatus status) {
    const QString label = statusLabel(status);
    switch (status) {
        case DeviceStatus::online:
            return {label, Palette::positive, true, true, true};
        case DeviceStatus::usbReady:
            return {label, Palette::info, true, true, true};
        case DeviceStatus::offline:
            return {label, Palette::textMuted, false, false, false};
        case DeviceStatus::unauthorized:
            // Clickable without a mark or Next: selecting it brings up the selection screen's
            // hint.
            return {label, Palette::warning, true, false, false};
        case DeviceStatus::unknown:
            break;
    }
    return {label, Palette::textMuted, false, false, false};
}
