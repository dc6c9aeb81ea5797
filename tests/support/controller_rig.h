#pragma once

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "adb/desktop_adb_client.h"
#include "core/asset_bundle.h"
#include "fake_platform.h"
#include "provisioning/adb_service.h"
#include "provisioning/auto_provision_controller.h"
#include "test_apk.h"
#include "wait_for.h"

// The desktop client running the fake adb at `adbPath`, on `platform` made a Linux machine
// with a real file system.
inline std::unique_ptr<AdbClient> desktopClientRunning(const QString& adbPath,
                                                       FakePlatform& platform) {
    platform.os = OperatingSystem::linux;
    platform.useRealFileSystem = true;
    auto manager = std::make_unique<AdbBinaryManager>(platform);
    manager->rememberPath(adbPath);
    return std::make_unique<DesktopAdbClient>(std::move(manager));
}

// A controller over the given client, with an asset folder holding a generated agent APK and a
// temporary folder of its own. Records every published state.
class ControllerRig {
public:
    explicit ControllerRig(std::unique_ptr<AdbClient> client)
        : service(std::move(client), ApkInspector(readZipEntry)),
          assets(assetDir.path()),
          controller(service, platform, assets) {
        QDir(assetDir.path()).mkpath(QStringLiteral("apk"));
        writeApk(assetDir.filePath(QStringLiteral("apk/ZENTROVA.apk")),
                 {{QStringLiteral("AndroidManifest.xml"),
                   agentManifest(QStringLiteral("com.morvell.emm"),
                                 QStringLiteral("com.morvell.emm.receiver.DeviceOwnerReceiver"))}});
        platform.temp = tempDir.path();
        QObject::connect(&controller, &AutoProvisionController::stateChanged,
                         [this] { states.append(controller.state()); });
    }

    // Whether the path names the agent's copy, "ZENTROVA.apk", in a folder made for the run
    // directly inside the temporary folder.
    bool isRunCopy(const QString& path) const {
        const QFileInfo file(path);
        return file.fileName() == QStringLiteral("ZENTROVA.apk") &&
               QFileInfo(file.path()).path() == tempDir.path() && file.path() != tempDir.path();
    }

    // Waits until the controller has published a final state; false when it has not by the
    // test's deadline.
    bool waitForFinalState() {
        return waitUntil(&controller, &AutoProvisionController::stateChanged,
                         [this] { return isFinal(controller.state().step); });
    }

    // Another controller on the same service, platform and assets, writing to `record`.
    std::unique_ptr<AutoProvisionController> makeController() {
        return std::make_unique<AutoProvisionController>(service, platform, assets, record);
    }

    QList<AutoProvisionStep> steps() const {
        QList<AutoProvisionStep> result;
        for (const AutoProvisionState& state : states) result.append(state.step);
        return result;
    }

    QTemporaryDir assetDir;
    QTemporaryDir tempDir;
    FakePlatform platform;
    AdbService service;
    AssetBundle assets;
    AutoProvisionController controller;
    // The record the controllers of makeController share.
    std::shared_ptr<ProvisioningRecord> record = std::make_shared<ProvisioningRecord>(platform);
    QList<AutoProvisionState> states;

private:
    static bool isFinal(AutoProvisionStep step) {
        return step == AutoProvisionStep::success || step == AutoProvisionStep::error;
    }
};
