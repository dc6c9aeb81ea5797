#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "adb/adb_binary_manager.h"
#include "adb/device.h"
#include "core/async_cell.h"
#include "core/lazy_cell.h"
#include "core/value_cell.h"
#include "provisioning/adb_service.h"
#include "provisioning/auto_provision_controller.h"
#include "provisioning/batch_device.h"
#include "provisioning/provisioning_batch.h"
#include "state/app_services.h"
#include "update/update_info.h"

// The window's session on the services root: the only place where screens and services meet.
// Screens watch, read, write or invalidate these cells; the cells own what the window shows.
// Building it computes nothing, and nothing touches ADB before devicesCell or adbPathCell is
// first watched.
class AppState final : public QObject {
    Q_OBJECT
public:
    explicit AppState(std::unique_ptr<AppServices> services, QObject* parent = nullptr);
    // Runs still going are recorded as interrupted (see endRuns).
    ~AppState() override;

    // The program ending: each run going is cut short and recorded as interrupted, as the
    // terminal records it, and every child process the program started ends with it, so that
    // no install or device-owner command completes after the record says otherwise. Completes
    // once the runs have unwound (their temporary copies removed).
    QCoro::Task<> endRuns();

    AppServices& services() const { return *m_services; }

    // The update-required screen's action: opens the release's download link in the system's
    // browser when the link is on the built-in update host.
    void openDownloadUrl(const UpdateInfo& release);
    // The record line's action: opens the folder holding the provisioning record in the
    // system's file manager.
    void openRecordFolder();

    // Puts a new batch of `devices` in batchCell, not started: one controller per device, on
    // the one AdbService, all writing to the one provisioning record. Its screen starts it.
    ProvisioningBatch& makeBatch(QList<BatchDevice> devices);
    // Lets the batch go once its screen has closed.
    void endBatch();

private:
    void interruptRuns();

    // Declared first: it outlives every cell below and every run they hold.
    std::unique_ptr<AppServices> m_services;

public:
    // The root's cells, watched and read through the session like its own.
    LazyCell<AdbService>& servicesCell;
    LazyCell<AdbBinaryManager>& adbBinaryManagerCell;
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
