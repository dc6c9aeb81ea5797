#pragma once

#include <QList>
#include <QString>

#include "adb/device.h"

// The devices of `adb devices` standard output, in listed order. The first line (ADB's header)
// is dropped whatever it holds; lines without a tab are ignored.
QList<Device> parseDeviceListing(const QString& listing);

// The devices of listing lines without a header (as the server's device tracking sends them),
// in order; lines without a tab are ignored.
QList<Device> parseDeviceLines(const QStringList& lines);
