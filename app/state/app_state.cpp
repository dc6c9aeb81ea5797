#include "state/app_state.h"

#include "adb/platform_tools_downloader.h"
#include "core/diagnostic_log.h"
#include "state/services.h"
#include "update/download_link.h"
#include "update/update_checker.h"

AppState::AppState(Platform& platform, QString assetFolder, QUrl platformToolsLocation,
                   UpdateCheck updateCheck, std::optional<QSslConfiguration> tls, QObject* parent)
    : QObject(parent),
      m_platform(platform),
      m_assets(std::move(assetFolder)),
      m_platformToolsLocation(std::move(platformToolsLocation)),
      m_tls(std::move(tls)),
      servicesCell([this] { return buildServices(m_platform); }, disposeServices),
      adbBinaryManagerCell([this] {
          return std::make_unique<AdbBinaryManager>(
              m_platform, std::make_unique<PlatformToolsDownloader>(
                              m_platform, m_platformToolsLocation, m_tls));
      }),
      adbPathCell([this] { return adbBinaryManagerCell.get().findAdb(); },
                  CellLifetime::droppedWhenUnwatched, {&adbBinaryManagerCell}),
      devicesCell([this] { return servicesCell.get().getDevices(); },
                  CellLifetime::droppedWhenUnwatched, {&servicesCell}),
      autoProvisionCell([this] {
          auto controller =
              std::make_unique<AutoProvisionController>(servicesCell.get(), m_platform, m_assets);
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

AppState::UpdateCheck AppState::builtInUpdateCheck(Platform& platform) {
    auto checker = std::make_shared<UpdateChecker>(platform, UpdateChecker::builtInOrigin());
    return [checker] { return checker->checkForUpdate(); };
}

void AppState::openDownloadUrl(const UpdateInfo& release) {
    ::openDownloadUrl(m_platform, UpdateChecker::builtInOrigin().host(), release);
}

void AppState::openRecordFolder() {
    const std::optional<QString> folder = autoProvisionCell.get().record().folder();
    if (!folder) return;
    // The screen stays as it is either way; a file manager that would not open is for the log.
    if (!m_platform.openUrl(QUrl::fromLocalFile(*folder))) {
        DiagnosticLog::write(QStringLiteral("AppState.openRecordFolder failed: %1").arg(*folder));
    }
}
