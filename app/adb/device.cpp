#include "adb/device.h"

#include <QStringList>

#include "core/app_error.h"

using namespace Qt::StringLiterals;

QString toString(DeviceStatus status) {
    switch (status) {
        case DeviceStatus::online:
            return u"DeviceStatus.online"_s;
        case DeviceStatus::usbReady:
            return u"DeviceStatus.usbReady"_s;
        case DeviceStatus::offline:
            return u"DeviceStatus.offline"_s;
        case DeviceStatus::unauthorized:
            return u"DeviceStatus.unauthorized"_s;
        case DeviceStatus::unknown:
            break;
    }
    return u"DeviceStatus.unknown"_s;
}

QString Device::toString() const {
    return u"Device(deviceId: "_s + deviceId + u", serial: "_s + serial + u", status: "_s +
           ::toString(status) + u", isWifi: "_s + (isWifi() ? u"true"_s : u"false"_s) + u')';
}

Device parseDeviceLine(const QString& line) {
    const QStringList parts = line.split(u'\t');
    if (parts.size() < 2) throw AppError(u"Invalid ADB device line: "_s + line);
    const QString serial = parts[0].trimmed();
    return Device{serial, serial, parseDeviceStatus(parts[1])};
}

DeviceStatus parseDeviceStatus(const QString& stateWord) {
    const QString word = stateWord.toLower().trimmed();
    if (word == u"device") return DeviceStatus::online;
    if (word == u"offline") return DeviceStatus::offline;
    if (word == u"unauthorized") return DeviceStatus::unauthorized;
    return DeviceStatus::unknown;
}
