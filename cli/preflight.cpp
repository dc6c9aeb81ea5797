#include "cli/preflight.h"

#include "cli/adb_preparation.h"
#include "cli/console.h"
#include "state/app_services.h"

using namespace Qt::StringLiterals;

namespace {

// The release the update check announces as required, or nothing: as in the window, every
// failure of the check lets the work go on. The check keeps its own time limit.
QCoro::Task<std::optional<UpdateInfo>> requiredUpdate(AppServices& services) {
    const std::optional<UpdateInfo> release = co_await services.checkForUpdate();
    if (!release || !release->updateAvailable) co_return std::nullopt;
    co_return release;
}

}  // namespace

QCoro::Task<std::optional<ExitCode>> preflight(const Subcommand& command,
                                               Subcommand::Context& context) {
    if (command.needsUpdateCheck) {
        const std::optional<UpdateInfo> release = co_await requiredUpdate(context.services);
        if (release) {
            context.console.message(
                u"A new version %1 is required: %2"_s.arg(release->version, release->downloadUrl));
            co_return ExitCode::updateRequired;
        }
    }
    if (!command.needsAdb && !command.needsTracker) co_return std::nullopt;
    AdbPreparation preparation(context.services, context.console);
    const AdbPreparation::Outcome adb = co_await preparation.prepare(context.options);
    if (!adb.adbPath) {
        context.console.message(adb.problem);
        co_return ExitCode::noAdb;
    }
    context.adbPath = *adb.adbPath;
    if (command.needsTracker) context.tracker = &context.services.deviceTracker(*adb.adbPath);
    co_return std::nullopt;
}
