/*
 * Wires the ADB objects from the inside out, moving each one into its next owner, so the returned
 * service ends up holding the whole chain and destroying it releases everything below.
 */
#include "state/services.h"

#include "adb/adb_binary_manager.h"
#include "adb/desktop_adb_client.h"
#include "adb/forwarding_adb_client.h"
#include "provisioning/adb_service.h"
#include "provisioning/apk_inspector.h"

std::unique_ptr<AdbService> buildServices(Platform& platform, ZipEntryReader readZipEntry,
                                          std::optional<QString> chosenAdb) {
    auto binaryManager = std::make_unique<AdbBinaryManager>(platform);
    // Has to happen before the manager is moved into the desktop client, as `binaryManager` is
    // null from then on.
    if (chosenAdb) binaryManager->rememberPath(*chosenAdb);
    auto desktopClient = std::make_unique<DesktopAdbClient>(std::move(binaryManager));
    auto forwardingClient = std::make_unique<ForwardingAdbClient>(std::move(desktopClient));
    return std::make_unique<AdbService>(std::move(forwardingClient),
                                        ApkInspector(std::move(readZipEntry)));
}

void disposeServices(AdbService& service) {
    // The task is left to finish on its own; the desktop client completes it at once.
    service.dispose();
}
