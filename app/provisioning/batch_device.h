#pragma once

#include <QList>

#include "adb/device.h"

// One device of a batch run, as the listing showed it when the batch was chosen.
struct BatchDevice {
    Device device;
    // Another listed device reports the same serial. `-s` cannot tell such devices apart, so
    // no command is ever sent to either.
    bool sharesSerial = false;
    // Why such a device never runs, as the window's row and the terminal say it.
    static inline const QString sharedSerialText = QStringLiteral(
        "Another connected device reports the same serial. Unplug one of them, then retry.");

    // The Connected devices of a listing, in its order, each marked when its serial is not
    // unique among all the listed devices (whatever their status).
    static QList<BatchDevice> connectedOf(const QList<Device>& listed);
    // How many of `devices` can run: those whose serial is their own.
    static int runnableCount(const QList<BatchDevice>& devices);
};
