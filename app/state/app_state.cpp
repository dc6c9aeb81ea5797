#include "state/app_state.h"

#include "core/diagnostic_log.h"
#include "state/services.h"
#include "update/download_link.h"
#include "update/update_checker.h"

AppState::AppState(Platform& platform, QString assetFolder, QUrl platformToolsLocation,
                   UpdateCheck updateCheck, TransferKit transfers, QObject* parent)
    : QObject(parent),
      m_platform(platform),
      m_assets(std::move(assetFolder)),
      m_platformToolsLocation(std::move(platformToolsLocation)),
      m_transfers(std::move(transfers)),
      m_record(std::make_shared<ProvisioningRecord>(platform)),
      servicesCell(
          [this] { return buildServices(m_platform, m_transfers.readZipEntry, m_chosenAdb); },
          disposeServices),
      adbBinaryManagerCell([this] {
          auto manager = std::make_unique<AdbBinaryManager>(
              m_platform, m_transfers.makeDownloader(m_platform, m_platformToolsLocation));
          if (m_chosenAdb) manager->rememberPath(*m_chosenAdb);
          return manager;
      }),
      adbPathCell([this] { return adbBinaryManagerCell.get().findAdb(); },
                  CellLifetime::droppedWhenUnwatched, {&adbBinaryManagerCell}),
      devicesCell([this] { return servicesCell.get().getDevices(); },
                  CellLifetime::droppedWhenUnwatched, {&servicesCell}),
      autoProvisionCell([this] {
          auto controller = makeAutoProvisionController();
          connect(controller.get(), &AutoProvisionController::stateChanged, &autoProvisionCell,
                  &Cell::changed);
          return controller;
      }),
      updateCheckCell(std::move(updateCheck), CellLifetime::kept) {
    // Every re-read of the device list looks for ADB again: one installed by hand since the last
    // look is found, and an empty list then shows as such instead of the download offer.
    connect(&devicesCell, &Cell::invalidated, &adbPathCell, [this] { adbPathCell.invalidate(); });
}

QUrl AppState::builtInPlatformToolsLocation() {
    return QUrl(QStringLiteral(ZENTROVA_PLATFORM_TOOLS_URL));
}

AppState::UpdateCheck AppState::builtInUpdateCheck(Platform& platform, DocumentFetch fetch) {
    auto checker =
        std::make_shared<UpdateChecker>(platform, UpdateChecker::builtInOrigin(), std::move(fetch));
    return [checker] { return checker->checkForUpdate(); };
}

void AppState::openDownloadUrl(const UpdateInfo& release) {
    ::openDownloadUrl(m_platform, UpdateChecker::builtInOrigin().host(), release);
}

std::unique_ptr<AutoProvisionController> AppState::makeAutoProvisionController() {
    return std::make_unique<AutoProvisionController>(servicesCell.get(), m_platform, m_assets,
                                                     m_record);
}

void AppState::startBatch(QList<BatchDevice> devices) {
    auto batch = std::make_unique<ProvisioningBatch>(
        std::move(devices), [this] { return makeAutoProvisionController(); });
    ProvisioningBatch& started = *batch;
    connect(&started, &ProvisioningBatch::changed, &batchCell, &Cell::changed);
    batchCell.set(std::move(batch));
    started.start();
}

void AppState::endBatch() { batchCell.set(nullptr); }

AppState::~AppState() {
    if (const std::unique_ptr<ProvisioningBatch>& batch = batchCell.get()) {
        batch->interruptRunning();
    }
    if (autoProvisionCell.isCreated()) autoProvisionCell.get().interrupt();
}

void AppState::chooseAdb(QString path) {
    // The locator may already exist, having checked the path: it holds it from now on too.
    if (adbBinaryManagerCell.isCreated()) adbBinaryManagerCell.get().rememberPath(path);
    m_chosenAdb = std::move(path);
}

void AppState::openRecordFolder() {
    const std::optional<QString> folder = m_record->folder();
    if (!folder) return;
    // The screen stays as it is either way; a file manager that would not open is for the log.
    if (!m_platform.openUrl(QUrl::fromLocalFile(*folder))) {
        DiagnosticLog::write(QStringLiteral("AppState.openRecordFolder failed: %1").arg(*folder));
    }
}
