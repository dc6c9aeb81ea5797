#include "cli/attached_devices.h"

#include "adb/desktop_adb_client.h"
#include "cli/console.h"
#include "core/app_error.h"

QCoro::Task<std::optional<QList<Device>>> attachedDevices(QString adbPath, Console& console) {
    try {
        DesktopAdbClient::Listing listing =
            co_await DesktopAdbClient::listDevices(AdbRunner(adbPath));
        if (!listing.failure) co_return std::move(listing.devices);
        console.message(*listing.failure);
    } catch (const std::exception& error) {
        console.message(errorText(error));
    }
    co_return std::nullopt;
}
