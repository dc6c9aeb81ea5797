#pragma once

#include <QString>
#include <QStringView>
#include <optional>

enum class DeviceStatus { online, usbReady, offline, unauthorized, unknown };

QString toString(DeviceStatus status);
// The status as the technician reads it, on the device cards and in the terminal: "Connected",
// "USB Ready", "Offline", "Unauthorized", "Unknown".
QString statusLabel(DeviceStatus status);
// The status in the terminal's JSON listing: "online", "offline", "unauthorized", "unknown".
QString statusListingWord(DeviceStatus status);

// One attached device as ADB lists it. Two records describe the same device when their
// serials are equal.
struct Device {
    QString deviceId;
    QString serial;
    DeviceStatus status = DeviceStatus::unknown;

    bool isWifi() const { return serial.contains(u':'); }
    QString toString() const;
};

// Raises AppError("Invalid ADB device line: " + line) for a line without a tab.
Device parseDeviceLine(const QString& line);
// The same reading without copying the line: nothing for a line without a tab.
std::optional<Device> readDeviceLine(QStringView line);
DeviceStatus parseDeviceStatus(const QString& stateWord);
