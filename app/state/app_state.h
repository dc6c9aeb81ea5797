#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

#include "adb/adb_binary_manager.h"
#include "adb/device.h"
#include "core/asset_bundle.h"
#include "core/async_cell.h"
#include "core/lazy_cell.h"
#include "core/value_cell.h"
#include "provisioning/adb_service.h"
#include "provisioning/auto_provision_controller.h"
#include "provisioning/batch_device.h"
#include "provisioning/provisioning_batch.h"
#include "provisioning/provisioning_record.h"
#include "state/transfer_kit.h"
#include "update/document_fetch.h"
#include "update/update_info.h"

// The application's state container: the only place where screens and services meet. Screens
// watch, read, write or invalidate these cells; the cells own the services. Building it
// computes nothing, and nothing touches ADB before devicesCell or adbPathCell is first watched.
class AppState final : public QObject {
    Q_OBJECT
public:
    // The update check's computation: an announced newer release, or nothing.
    using UpdateCheck = std::function<QCoro::Task<std::optional<UpdateInfo>>()>;

    // `platformToolsLocation` is the HTTPS location the platform-tools archives are
    // downloaded from; `transfers` makes the download and reads the APK.
    AppState(Platform& platform, QString assetFolder, QUrl platformToolsLocation,
             UpdateCheck updateCheck, TransferKit transfers = directTransferKit(),
             QObject* parent = nullptr);
    // The window closing with runs going: each one cut short is recorded as interrupted, as
    // the terminal records it.
    ~AppState() override;

    // The download location the build was configured with.
    static QUrl builtInPlatformToolsLocation();
    // The check of the update endpoint the build was configured with, on `platform`, making its
    // request through `fetch`.
    static UpdateCheck builtInUpdateCheck(Platform& platform, DocumentFetch fetch);

    // The update-required screen's action: opens the release's download link in the system's
    // browser when the link is on the built-in update host.
    void openDownloadUrl(const UpdateInfo& release);
    // The record line's action: opens the folder holding the provisioning record in the
    // system's file manager.
    void openRecordFolder();

    // Puts a new batch of `devices` in batchCell and starts it: one controller per device, on
    // the one AdbService, all writing to the one provisioning record.
    void startBatch(QList<BatchDevice> devices);
    // Lets the batch go once its screen has closed.
    void endBatch();
    // A provisioning controller of its own on the one AdbService, writing to the one shared
    // record: for one device of several run side by side.
    std::unique_ptr<AutoProvisionController> makeAutoProvisionController();
    // Uses the ADB at `path` (known to work) instead of searching for one: both managers hold
    // it, the locator even when it already exists. Call before the services are first used.
    void chooseAdb(QString path);

private:
    Platform& m_platform;
    AssetBundle m_assets;
    QUrl m_platformToolsLocation;
    TransferKit m_transfers;
    // Every controller appends here, one row at a time.
    std::shared_ptr<ProvisioningRecord> m_record;
    std::optional<QString> m_chosenAdb;

public:
    // The one AdbService and the graph behind it (see buildServices); kept for the whole run.
    LazyCell<AdbService> servicesCell;
    // A manager of its own, for the ADB-path cell and the download; kept for the whole run.
    LazyCell<AdbBinaryManager> adbBinaryManagerCell;
    // The path of a usable ADB, or nothing; dropped when unwatched. Read again with every
    // re-read of devicesCell.
    AsyncCell<std::optional<QString>> adbPathCell;
    // The attached devices; dropped when unwatched, never polled.
    AsyncCell<QList<Device>> devicesCell;
    // The device whose card was clicked, as it was then.
    ValueCell<std::optional<Device>> selectedDeviceCell;
    // The provisioning controller; its published states are this cell's changes.
    LazyCell<AutoProvisionController> autoProvisionCell;
    // The devices provisioned together, while the batch screen shows them; its changes are
    // this cell's changes.
    ValueCell<std::unique_ptr<ProvisioningBatch>> batchCell;
    // An announced newer release, or nothing; computed once per run.
    AsyncCell<std::optional<UpdateInfo>> updateCheckCell;
};
