#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "fake_adb.h"

// A device that goes through the whole provisioning sequence, as a fake adb answers for it.
namespace ProvisioningDevice {

inline const QString serial = QStringLiteral("R58M123");
inline const QString imei = QStringLiteral("354543277454868");
inline const QString component =
    QStringLiteral("com.morvell.emm/com.morvell.emm.receiver.DeviceOwnerReceiver");
// `imei` as `service call iphonesubinfo` prints it.
inline const QByteArray imeiParcel =
    "Result: Parcel(\n"
    "  0x00000000: 00000000 0000000f 00350033 00340035 '........3.5.4.5.'\n"
    "  0x00000010: 00330034 00370032 00340037 00340035 '4.3.2.7.7.4.5.4.'\n"
    "  0x00000020: 00360038 00000038                   '8.6.8...        ')\n";

inline QStringList onDevice(const QString& device, QStringList args) {
    return QStringList{QStringLiteral("-s"), device} + args;
}
inline QStringList onDevice(QStringList args) { return onDevice(serial, std::move(args)); }

// Every step of a run of `device` succeeds: no owner yet, the install, the package check, the
// device owner and the IMEI.
inline void answerTheSequence(FakeAdb& adb, const QString& device = serial) {
    adb.on(onDevice(device, {"shell", "dpm", "list-owners"}), {.stdOut = "no owners\n"});
    adb.on(onDevice(device, {"install"}), {.stdOut = "Performing Streamed Install\nSuccess\n"});
    adb.on(onDevice(device, {"shell", "pm", "path"}),
           {.stdOut = "package:/data/app/~~x/base.apk\n"});
    adb.on(onDevice(device, {"shell", "dpm", "set-device-owner"}),
           {.stdOut = "Success: Device owner set to package ComponentInfo{" + component.toUtf8() +
                      "}\n"});
    adb.on(onDevice(device, {"shell", "service"}), {.stdOut = imeiParcel});
}

}  // namespace ProvisioningDevice
