#include "cli/preflight.h"

#include <QDeadlineTimer>

#include "cli/adb_preparation.h"
#include "cli/command_line.h"
#include "cli/console.h"
#include "core/condition_wait.h"
#include "state/app_state.h"

using namespace Qt::StringLiterals;

namespace {

// The release the update check announces as required, or nothing: as in the window, every
// failure of the check lets the work go on.
QCoro::Task<std::optional<UpdateInfo>> requiredUpdate(AppState& state) {
    auto& cell = state.updateCheckCell;
    const CellWatch watch = cell.watch();
    // The check keeps its own time limit.
    co_await waitForCondition(
        &cell, &Cell::changed, [&cell] { return !cell.current().computing; },
        QDeadlineTimer(QDeadlineTimer::Forever));
    const std::optional<std::optional<UpdateInfo>>& result = cell.current().value;
    if (!result || !*result || !(*result)->updateAvailable) co_return std::nullopt;
    co_return std::optional<UpdateInfo>(**result);
}

bool provisions(const CommandLine& options) {
    return options.command == CommandLine::Command::run ||
           options.command == CommandLine::Command::watch;
}

}  // namespace

QCoro::Task<std::variant<QString, ExitCode>> preflight(AppState& state, Console& console,
                                                       const CommandLine& options) {
    if (provisions(options)) {
        if (const std::optional<UpdateInfo> release = co_await requiredUpdate(state)) {
            console.message(
                u"A new version %1 is required: %2"_s.arg(release->version, release->downloadUrl));
            co_return ExitCode::updateRequired;
        }
    }
    AdbPreparation preparation(state, console);
    const AdbPreparation::Outcome adb = co_await preparation.prepare(options);
    if (!adb.adbPath) {
        console.message(adb.problem);
        co_return ExitCode::noAdb;
    }
    co_return *adb.adbPath;
}
