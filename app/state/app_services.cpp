/*
 * Wires together the services of one process. The constructor only stores its inputs and gives two
 * lazy cells the functions that build the service graph and the ADB manager later. Both functions
 * read m_chosenAdb when they run, so a path set through chooseAdb() before then reaches both.
 */
#include "state/app_services.h"

#include "state/services.h"
#include "update/update_checker.h"

AppServices::AppServices(Platform& platform, QString assetFolder, QUrl platformToolsLocation,
                         UpdateCheck updateCheck, TransferKit transfers)
    : m_platform(platform),
      m_assets(std::move(assetFolder)),
      m_platformToolsLocation(std::move(platformToolsLocation)),
      m_transfers(std::move(transfers)),
      m_updateCheck(std::move(updateCheck)),
      m_record(std::make_shared<ProvisioningRecord>(platform)),
      servicesCell(
          [this] { return buildServices(m_platform, m_transfers.readZipEntry, m_chosenAdb); },
          disposeServices),
      adbBinaryManagerCell([this] {
          auto manager = std::make_unique<AdbBinaryManager>(
              m_platform, m_transfers.makeDownloader(m_platform, m_platformToolsLocation));
          if (m_chosenAdb) manager->rememberPath(*m_chosenAdb);
          return manager;
      }) {}

// The cells are declared last and so destroyed first, while the members their functions refer to
// still exist.
AppServices::~AppServices() = default;

QUrl AppServices::builtInPlatformToolsLocation() {
    return QUrl(QStringLiteral(ZENTROVA_PLATFORM_TOOLS_URL));
}

AppServices::UpdateCheck AppServices::builtInUpdateCheck(Platform& platform, DocumentFetch fetch) {
    auto checker =
        std::make_shared<UpdateChecker>(platform, UpdateChecker::builtInOrigin(), std::move(fetch));
    // The returned function shares ownership of the checker, which lives as long as a copy of the
    // function does.
    return [checker] { return checker->checkForUpdate(); };
}

std::unique_ptr<AutoProvisionController> AppServices::makeAutoProvisionController() {
    return std::make_unique<AutoProvisionController>(servicesCell.get(), m_platform, m_assets,
                                                     m_record);
}

void AppServices::chooseAdb(QString path) {
    // The locator may already exist, having checked the path: it holds it from now on too.
    if (adbBinaryManagerCell.isCreated()) adbBinaryManagerCell.get().rememberPath(path);
    // Moved last, because the manager above still needs the path.
    m_chosenAdb = std::move(path);
}
