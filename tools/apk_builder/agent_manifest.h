#pragma once

#include <QByteArray>
#include <QString>

// The compiled manifest of an agent: `package` on the manifest element, and an application
// with the device-admin receiver that Device Owner provisioning names.
QByteArray agentManifest(const QString& packageName, const QString& receiverClass);
