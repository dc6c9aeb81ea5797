#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <optional>

#include "adb/device.h"

class AppServices;
class Console;

// The devices ADB lists now, through the services graph; nothing when ADB could not list them
// (no ADB, a time-out), with the reason written as the one-line message.
QCoro::Task<std::optional<QList<Device>>> attachedDevices(AppServices& services, Console& console);
