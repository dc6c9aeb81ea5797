#pragma once

#include <QString>

#include "provisioning_shots.h"

// Provisioning several devices at once, driven through the selection screen's "Provision All
// Connected" on a stand-in adb: the button, the batch running, all provisioned, and a mix of
// outcomes with one device's text shown in full.
bool shootBatch(const QString& assets, const SaveShot& save);
