#include "adb/device.h"

#include <QStringList>

#include "core/app_error.h"

using namespace Qt::StringLiterals;

namespace {

// A status's own name and the word the technician reads.
struct StatusWords {
    QString name;
    QString label;
};

StatusWords wordsOf(DeviceStatus status) {
    switch (status) {
        case DeviceStatus::online:
            return {u"online"_s, u"Connected"_s};
        case DeviceStatus::usbReady:
            return {u"usbReady"_s, u"USB Ready"_s};
        case DeviceStatus::offline:
            return {u"offline"_s, u"Offline"_s};
        case DeviceStatus::unauthorized:
            return {u"unauthorized"_s, u"Unauthorized"_s};
        case DeviceStatus::unknown:
            break;
    }
    return {u"unknown"_s, u"Unknown"_s};
}

}  // namespace

QString toString(DeviceStatus status) { return u"DeviceStatus."_s + wordsOf(status).name; }

QString statusLabel(DeviceStatus status) { return wordsOf(status).label; }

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
