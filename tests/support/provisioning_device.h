#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>

#include "fake_adb.h"

// A device that goes through the whole provisioning sequence, as a fake adb answers for it.
namespace ProvisioningDevice {

inline const QString serial = QStringLiteral("R58M123");
inline const QString imei = QStringLiteral("354543277454868");
inline const QString component =
    QStringLiteral("com.morvell.emm/com.morvell.emm.receiver.DeviceOwnerReceiver");
// `digits` as `service call iphonesubinfo` prints them: the parcel's words in hexadecimal and
// its bytes as text, the UTF-16 characters showing as a digit and a dot each.
inline QByteArray imeiParcelOf(const QString& digits) {
    QByteArray bytes(4, '\0');  // the status word
    for (int shift = 0; shift < 32; shift += 8) bytes.append(char((digits.size() >> shift) & 0xff));
    for (const QChar digit : digits) {
        bytes.append(char(digit.unicode() & 0xff));
        bytes.append(char(digit.unicode() >> 8));
    }
    bytes.append(2, '\0');  // the string's terminator, then padding to whole words
    while (bytes.size() % 4 != 0) bytes.append('\0');
    QByteArray dump = "Result: Parcel(\n";
    for (qsizetype offset = 0; offset < bytes.size(); offset += 16) {
        const QByteArray line = bytes.mid(offset, 16);
        QByteArrayList words;
        for (qsizetype at = 0; at < line.size(); at += 4) {
            const quint32 word = uchar(line[at]) | uchar(line[at + 1]) << 8 |
                                 uchar(line[at + 2]) << 16 | quint32(uchar(line[at + 3])) << 24;
            words.append(QByteArray::number(word, 16).rightJustified(8, '0'));
        }
        QByteArray text;
        for (const char byte : line) text.append(byte >= 0x20 && byte < 0x7f ? byte : '.');
        dump += "  0x" + QByteArray::number(offset, 16).rightJustified(8, '0') + ": " +
                words.join(' ').leftJustified(35, ' ') + " '" + text.leftJustified(16, ' ') + "'" +
                (offset + 16 >= bytes.size() ? ")\n" : "\n");
    }
    return dump;
}

inline QStringList onDevice(const QString& deviceSerial, QStringList args) {
    return QStringList{QStringLiteral("-s"), deviceSerial} + args;
}

inline QStringList onDevice(QStringList args) { return onDevice(serial, std::move(args)); }

// Every step of a run of the device `deviceSerial` succeeds, each answer after `delay`: no
// owner yet, the install, the package check, the device owner and the IMEI `deviceImei`.
inline void answerTheSequence(FakeAdb& adb, const QString& deviceSerial = serial,
                              const QString& deviceImei = imei,
                              std::chrono::milliseconds delay = std::chrono::milliseconds(0)) {
    const auto on = [&](QStringList args, FakeAdb::Reply reply) {
        reply.delay = delay;
        adb.on(onDevice(deviceSerial, std::move(args)), std::move(reply));
    };
    on({"shell", "dpm", "list-owners"}, {.stdOut = "no owners\n"});
    on({"install"}, {.stdOut = "Performing Streamed Install\nSuccess\n"});
    on({"shell", "pm", "path"}, {.stdOut = "package:/data/app/~~x/base.apk\n"});
    on({"shell", "dpm", "set-device-owner"},
       {.stdOut =
            "Success: Device owner set to package ComponentInfo{" + component.toUtf8() + "}\n"});
    on({"shell", "service"}, {.stdOut = imeiParcelOf(deviceImei)});
    // The developer settings and the reboot print nothing.
    on({"shell", "settings"}, {});
    on({"reboot"}, {});
}

}  // namespace ProvisioningDevice
