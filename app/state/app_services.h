#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "adb/adb_binary_manager.h"
#include "core/asset_bundle.h"
#include "core/lazy_cell.h"
#include "provisioning/adb_service.h"
#include "provisioning/auto_provision_controller.h"
#include "provisioning/provisioning_record.h"
#include "state/transfer_kit.h"
#include "update/document_fetch.h"
#include "update/update_info.h"

class DeviceTracker;
class Platform;

// The services one process of the tool runs on, built alike by the window (under its session,
// AppState) and by the command line: the one AdbService and its graph, the ADB locator of the
// ADB-path cell and the download, the provisioning record every run appends to, the update
// check and the adb server's device tracker. Building it computes nothing: nothing touches ADB
// or the network before a service is first used.
class AppServices final : public QObject {
public:
    // The update check's computation: an announced newer release, or nothing.
    using UpdateCheck = std::function<QCoro::Task<std::optional<UpdateInfo>>()>;

    // `platformToolsLocation` is the HTTPS location the platform-tools archives are
    // downloaded from; `transfers` makes the download and reads the APK.
    AppServices(Platform& platform, QString assetFolder, QUrl platformToolsLocation,
                UpdateCheck updateCheck, TransferKit transfers = directTransferKit());
    ~AppServices() override;

    // The download location the build was configured with.
    static QUrl builtInPlatformToolsLocation();
    // The check of the update endpoint the build was configured with, on `platform`, making its
    // request through `fetch`.
    static UpdateCheck builtInUpdateCheck(Platform& platform, DocumentFetch fetch);

    Platform& platform() const { return m_platform; }
    const ProvisioningRecord& record() const { return *m_record; }

    // Asks the update endpoint which release is current; every call asks again.
    QCoro::Task<std::optional<UpdateInfo>> checkForUpdate() const { return m_updateCheck(); }
    // A provisioning controller of its own on the one AdbService, writing to the one shared
    // record: one per device, however many run side by side.
    std::unique_ptr<AutoProvisionController> makeAutoProvisionController();
    // Uses the ADB at `path` (known to work) instead of searching for one: both managers hold
    // it, the locator even when it already exists. Call before the services are first used.
    void chooseAdb(QString path);
    // The process's one follower of the adb server's devices, on the server's port the
    // environment names; made by the first call, through the ADB at `adbPath`. Defined apart,
    // so that a program that never calls it (the window's module) links no network library.
    DeviceTracker& deviceTracker(const QString& adbPath);

private:
    Platform& m_platform;
    AssetBundle m_assets;
    QUrl m_platformToolsLocation;
    TransferKit m_transfers;
    UpdateCheck m_updateCheck;
    // Every controller appends here, one row at a time.
    std::shared_ptr<ProvisioningRecord> m_record;
    std::optional<QString> m_chosenAdb;
    // A child of this object, so that only deviceTracker() needs its type.
    DeviceTracker* m_tracker = nullptr;

public:
    // The one AdbService and the graph behind it (see buildServices); kept for the whole run.
    LazyCell<AdbService> servicesCell;
    // A manager of its own, for the ADB-path cell and the download; kept for the whole run.
    LazyCell<AdbBinaryManager> adbBinaryManagerCell;
};
