#pragma once

#include <QString>

// The fixed facts of the one agent this tool provisions. They are constants, not settings.
namespace AgentPackage {
inline const QString packageName = QStringLiteral("com.morvell.emm");
inline const QString adminComponent =
    QStringLiteral("com.morvell.emm/com.morvell.emm.receiver.DeviceOwnerReceiver");
inline const QString assetKey = QStringLiteral("assets/apk/ZENTROVA.apk");
}  // namespace AgentPackage
