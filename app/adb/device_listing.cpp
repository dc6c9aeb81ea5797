#include "adb/device_listing.h"

#include <QStringTokenizer>
#include <utility>

// Reads the lines as views of the listing: only a listed device's serial is copied.
QList<Device> parseDeviceListing(const QString& listing) {
    QList<Device> devices;
    // Every device line holds a tab: room for all of them at once, not grown step by step.
    devices.reserve(listing.count(u'\t'));
    bool header = true;
    for (const QStringView line : QStringView(listing).trimmed().tokenize(u'\n')) {
        if (std::exchange(header, false)) continue;  // ADB's header, whatever it holds
        // A line without a tab is no device; one with a tab always reads as one.
        if (std::optional<Device> device = readDeviceLine(line.trimmed())) {
            devices.append(std::move(*device));
        }
    }
    return devices;
}

QList<Device> parseDeviceLines(const QStringList& lines) {
    QList<Device> devices;
    devices.reserve(lines.size());
    for (const QString& line : lines) {
        if (std::optional<Device> device = readDeviceLine(QStringView(line).trimmed())) {
            devices.append(std::move(*device));
        }
    }
    return devices;
}
