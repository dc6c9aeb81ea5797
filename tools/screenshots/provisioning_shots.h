#pragma once

#include <QImage>
#include <QString>
#include <functional>

// Saves one picture under a name; false when it could not be written.
using SaveShot = std::function<bool(const QImage& image, const QString& name)>;

// The provisioning screen at idle, at each running step, at success with and without an IMEI,
// failed at each step (then with the failure card scrolled into view), and with the copy
// message shown; driven by a stand-in adb of its own.
bool shootProvisioning(const QString& assets, const SaveShot& save);
