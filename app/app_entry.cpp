// The application module's entry, called by the engine once the UI toolkit runs: puts the
// platform services in place, then the root SetupApp inside AppState, the window's session on
// the services root.
#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <cstdio>
#include <memory>

#include "core/app_error.h"
#include "core/diagnostic_log.h"
#include "core/system_platform.h"
#include "state/app_services.h"
#include "state/app_state.h"
#include "state/transfer_module.h"
#include "ui/navigator/desktop_url_opener.h"
#include "ui/navigator/setup_app.h"
#include "update/helper_fetch.h"
#include "zentrova_module.h"

namespace {

// The platform the state's services run on, opening links on the desktop; lives as long as the
// module.
Platform& systemPlatform() {
    static SystemPlatform platform(std::make_unique<DesktopUrlOpener>());
    return platform;
}

// The diagnostic log lives in the per-application support folder. Without that folder the
// tool still starts; the failure is the one line it writes to standard output.
void installDiagnosticLog() {
    try {
        DiagnosticLog::writeToSupportFolder(systemPlatform());
    } catch (const AppError& error) {
        std::printf("Support folder unavailable: %s\n", qUtf8Printable(error.text()));
        std::fflush(stdout);
    }
}

// The update check's request runs in the fetch helper beside the program, so that the network
// and TLS stacks never load into the window's process at start.
AppServices::UpdateCheck updateCheck() {
    const QString helper =
        QCoreApplication::applicationDirPath() + QStringLiteral("/zentrova_update_fetch");
    return AppServices::builtInUpdateCheck(systemPlatform(), helperFetch(helper));
}

}  // namespace

extern "C" Q_DECL_EXPORT void* zentrova_module_main(const ZentrovaModuleContext* context) {
    // Names of the per-application folders.
    QCoreApplication::setOrganizationName(QStringLiteral("Morvell"));
    QCoreApplication::setApplicationName(QStringLiteral("ZENTROVA MDM"));
    installDiagnosticLog();
    const QString assets = QString::fromUtf8(context->assets_path);
    // The transfer module lies beside this module, above the asset folder.
    const QString transfers = QDir::cleanPath(assets + QStringLiteral("/../transfer.so"));
    auto services = std::make_unique<AppServices>(systemPlatform(), assets,
                                                  AppServices::builtInPlatformToolsLocation(),
                                                  updateCheck(), moduleTransferKit(transfers));
    return new SetupApp(std::make_unique<AppState>(std::move(services)), assets);
}
