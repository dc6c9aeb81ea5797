#include "adb/device.h"

#include <QStringList>
#include <algorithm>
#include <array>

#include "core/app_error.h"

using namespace Qt::StringLiterals;

namespace {

// Every word a status has, in one place.
struct StatusWords {
    DeviceStatus status;
    QString name;               // the value's own name
    QString label;              // what the technician reads
    QString listingWord;        // the JSON listing's, where a USB Ready device is online
    QLatin1StringView adbWord;  // ADB's state word; empty for a status ADB never reports
};

const std::array<StatusWords, 5>& statusTable() {
    static const std::array<StatusWords, 5> table = {{
        {DeviceStatus::online, u"online"_s, u"Connected"_s, u"online"_s, "device"_L1},
        {DeviceStatus::usbReady, u"usbReady"_s, u"USB Ready"_s, u"online"_s, {}},
        {DeviceStatus::offline, u"offline"_s, u"Offline"_s, u"offline"_s, "offline"_L1},
        {DeviceStatus::unauthorized, u"unauthorized"_s, u"Unauthorized"_s, u"unauthorized"_s,
         "unauthorized"_L1},
        {DeviceStatus::unknown, u"unknown"_s, u"Unknown"_s, u"unknown"_s, {}},
    }};
    return table;
}

const StatusWords& wordsOf(DeviceStatus status) {
    for (const StatusWords& words : statusTable()) {
        if (words.status == status) return words;
    }
    return statusTable().back();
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
    for (const StatusWords& words : statusTable()) {
        if (!words.adbWord.isEmpty() && is(words.adbWord)) return words.status;
    }
    return DeviceStatus::unknown;
}

}  // namespace

QString toString(DeviceStatus status) { return u"DeviceStatus."_s + wordsOf(status).name; }

QString statusLabel(DeviceStatus status) { return wordsOf(status).label; }

QString statusListingWord(DeviceStatus status) { return wordsOf(status).listingWord; }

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
