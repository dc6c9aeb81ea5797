#pragma once

#include <QRgb>
#include <QString>

#include "adb/device.h"

// How the selection screen presents one device status and what a device in it allows.
struct StatusLook {
    QString label;
    QRgb colour;
    bool clickable;    // its card stores the device as the selection
    bool showsMark;    // its card has the round selection mark
    bool enablesNext;  // selected, it lets the wizard go on

    static StatusLook of(DeviceStatus status);
};
