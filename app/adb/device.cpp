#include "adb/device.h"

#include <QStringList>
#include <algorithm>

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

bool isAscii(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

DeviceStatus statusOfWord(QStringView stateWord) {
    const QStringView trimmed = stateWord.trimmed();
    // Lower-cased, then compared exactly. ADB's words are ASCII, where comparing without case
    // is the same and copies nothing; any other word is lower-cased as it is.
    const QString lowered = isAscii(trimmed) ? QString() : trimmed.toString().toLower();
    const auto is = [&](QLatin1StringView word) {
        return lowered.isNull() ? trimmed.compare(word, Qt::CaseInsensitive) == 0 : lowered == word;
    };
    if (is("device"_L1)) return DeviceStatus::online;
    if (is("offline"_L1)) return DeviceStatus::offline;
    if (is("unauthorized"_L1)) return DeviceStatus::unauthorized;
    return DeviceStatus::unknown;
}

}  // namespace

QString toString(DeviceStatus status) { return u"DeviceStatus."_s + wordsOf(status).name; }

QString statusLabel(DeviceStatus status) { return wordsOf(status).label; }

QString Device::toString() const {
    return u"Device(deviceId: "_s + deviceId + u", serial: "_s + serial + u", status: "_s +
           ::toString(status) + u", isWifi: "_s + (isWifi() ? u"true"_s : u"false"_s) + u')';
}

Device parseDeviceLine(const QString& line) {
    std::optional<Device> device = readDeviceLine(line);
    if (!device) throw AppError(u"Invalid ADB device line: "_s + line);
    return std::move(*device);
}

// The serial is the part before the first tab, the state word the part after it up to the next
// tab; both trimmed. Only the serial is copied.
std::optional<Device> readDeviceLine(QStringView line) {
    const qsizetype tab = line.indexOf(u'\t');
    if (tab < 0) return std::nullopt;
    const QStringView afterTab = line.sliced(tab + 1);
    const qsizetype nextTab = afterTab.indexOf(u'\t');
    const QStringView stateWord = nextTab < 0 ? afterTab : afterTab.first(nextTab);
    const QString serial = line.first(tab).trimmed().toString();
    return Device{serial, serial, statusOfWord(stateWord)};
}

DeviceStatus parseDeviceStatus(const QString& stateWord) { return statusOfWord(stateWord); }
