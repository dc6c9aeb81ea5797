#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <optional>

#include "adb/device.h"

class Console;

// The devices the ADB at `adbPath` lists now; nothing when it could not list them (a time-out,
// ADB's own error such as a foreign service on its port), with the reason written as the
// one-line message: a script must tell a broken ADB from an empty hub.
QCoro::Task<std::optional<QList<Device>>> attachedDevices(QString adbPath, Console& console);
