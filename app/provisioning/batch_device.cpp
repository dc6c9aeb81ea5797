/*
 * Picks the online devices out of a listing and marks those whose serial occurs more than once, in
 * two passes because the duplicate may come later in the list.
 */
#include "provisioning/batch_device.h"

#include <QHash>
#include <algorithm>

QList<BatchDevice> BatchDevice::connectedOf(const QList<Device>& listed) {
    QHash<QString, int> listings;
    // Rows of every status count: serial A listed online and again offline gives 2, so the online
    // one is kept but marked.
    for (const Device& device : listed) ++listings[device.serial];
    QList<BatchDevice> connected;
    for (const Device& device : listed) {
        if (device.status != DeviceStatus::online) continue;
        connected.append(BatchDevice{device, listings.value(device.serial) > 1});
    }
    return connected;
}

int BatchDevice::runnableCount(const QList<BatchDevice>& devices) {
    return int(std::count_if(devices.begin(), devices.end(),
                             [](const BatchDevice& one) { return !one.sharesSerial; }));
}
