#include "state/app_state.h"

#include "core/child_process.h"
#include "core/diagnostic_log.h"
#include "update/download_link.h"
#include "update/update_checker.h"

AppState::AppState(std::unique_ptr<AppServices> services, QObject* parent)
    : QObject(parent),
      m_services(std::move(services)),
      servicesCell(m_services->servicesCell),
      adbBinaryManagerCell(m_services->adbBinaryManagerCell),
      adbPathCell([this] { return adbBinaryManagerCell.get().findAdb(); },
                  CellLifetime::droppedWhenUnwatched, {&adbBinaryManagerCell}),
      devicesCell([this] { return servicesCell.get().getDevices(); },
                  CellLifetime::droppedWhenUnwatched, {&servicesCell}),
      autoProvisionCell([this] {
          auto controller = m_services->makeAutoProvisionController();
          connect(controller.get(), &AutoProvisionController::stateChanged, &autoProvisionCell,
                  &Cell::changed);
          return controller;
      }),
      updateCheckCell([this] { return m_services->checkForUpdate(); }, CellLifetime::kept) {
    // Every re-read of the device list looks for ADB again: one installed by hand since the last
    // look is found, and an empty list then shows as such instead of the download offer.
    connect(&devicesCell, &Cell::invalidated, &adbPathCell, [this] { adbPathCell.invalidate(); });
}

void AppState::openDownloadUrl(const UpdateInfo& release) {
    ::openDownloadUrl(m_services->platform(), UpdateChecker::builtInOrigin().host(), release);
}

ProvisioningBatch& AppState::makeBatch(QList<BatchDevice> devices) {
    auto batch = std::make_unique<ProvisioningBatch>(
        std::move(devices), [this] { return m_services->makeAutoProvisionController(); });
    ProvisioningBatch& made = *batch;
    connect(&made, &ProvisioningBatch::changed, &batchCell, &Cell::changed);
    batchCell.set(std::move(batch));
    return made;
}

void AppState::endBatch() { batchCell.set(nullptr); }

AppState::~AppState() { interruptRuns(); }

QCoro::Task<> AppState::endRuns() {
    interruptRuns();
    co_await endChildProcesses();
}

void AppState::interruptRuns() {
    if (const std::unique_ptr<ProvisioningBatch>& batch = batchCell.get()) {
        batch->interruptRunning();
    }
    if (autoProvisionCell.isCreated()) autoProvisionCell.get().interrupt();
}

void AppState::openRecordFolder() {
    const std::optional<QString> folder = m_services->record().folder();
    if (!folder) return;
    // The screen stays as it is either way; a file manager that would not open is for the log.
    if (!m_services->platform().openUrl(QUrl::fromLocalFile(*folder))) {
        DiagnosticLog::write(QStringLiteral("AppState.openRecordFolder failed: %1").arg(*folder));
    }
}
