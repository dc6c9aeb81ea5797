/*
 * Asks the services for the device list and turns an exception into a console message and an empty
 * optional.
 */
#include "cli/attached_devices.h"

#include "cli/console.h"
#include "core/app_error.h"
#include "state/app_services.h"

QCoro::Task<std::optional<QList<Device>>> attachedDevices(AppServices& services, Console& console) {
    try {
        co_return co_await services.servicesCell.get().getDevices();
    } catch (const std::exception& error) {
        console.message(errorText(error));
    }
    co_return std::nullopt;
}
