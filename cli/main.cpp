// zentrova_provision: the provisioning of the window from a terminal, on the same state and
// services, without a window (Qt Core and Network only).
#include <QCoreApplication>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <variant>

#include "cli/command_line.h"
#include "cli/console.h"
#include "cli/devices_command.h"
#include "cli/exit_code.h"
#include "cli/run_command.h"
#include "cli/station_mode.h"
#include "core/app_error.h"
#include "core/diagnostic_log.h"
#include "core/program_version.h"
#include "core/system_platform.h"
#include "state/app_state.h"
#include "update/network_fetch.h"
#include "update/update_checker.h"

using namespace Qt::StringLiterals;

namespace {

// The built-in update check, or the staging endpoint the command line names, trusted through
// its own certificate authority besides the system's.
std::variant<AppState::UpdateCheck, UsageError> updateCheckFor(const CommandLine& options,
                                                               Platform& platform) {
    if (!options.updateHost) return AppState::builtInUpdateCheck(platform, networkFetch());
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (options.updateCertificateAuthority) {
        const QList<QSslCertificate> authority =
            QSslCertificate::fromPath(*options.updateCertificateAuthority, QSsl::Pem);
        if (authority.isEmpty()) {
            return UsageError{u"No PEM certificate in "_s + *options.updateCertificateAuthority};
        }
        // Set as a whole: adding to the default would stop the system's being looked up.
        tls.setCaCertificates(QSslConfiguration::systemCaCertificates() + authority);
    }
    auto checker =
        std::make_shared<UpdateChecker>(platform, *options.updateHost, networkFetch(tls));
    return [checker] { return checker->checkForUpdate(); };
}

QCoro::Task<ExitCode> execute(AppState& state, Platform& platform, Console& console,
                              const CommandLine& options) {
    switch (options.command) {
        case CommandLine::Command::devices:
            co_return co_await DevicesCommand(state, console, options).execute();
        case CommandLine::Command::run:
            co_return co_await RunCommand(state, console, options).execute();
        case CommandLine::Command::watch:
            co_return co_await StationMode(state, platform, console, options).execute();
        case CommandLine::Command::help:
        case CommandLine::Command::version:
            break;  // answered before the state is built
    }
    co_return ExitCode::done;
}

QCoro::Task<> executeThenQuit(AppState& state, Platform& platform, Console& console,
                              const CommandLine& options) {
    const ExitCode code = co_await execute(state, platform, console, options);
    QCoreApplication::exit(int(code));
}

int usageError(Console& console, const UsageError& error) {
    console.message(error.message + u". See zentrova_provision --help."_s);
    return int(ExitCode::usage);
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    // The window's names, so that both use one support folder: the record, the log, the ADB.
    QCoreApplication::setOrganizationName(u"Morvell"_s);
    QCoreApplication::setApplicationName(u"ZENTROVA MDM"_s);
    Console console;

    const auto parsed = CommandLine::parse(QCoreApplication::arguments().mid(1));
    if (const auto* error = std::get_if<UsageError>(&parsed)) return usageError(console, *error);
    const CommandLine& options = std::get<CommandLine>(parsed);
    if (options.command == CommandLine::Command::help) {
        console.result(CommandLine::helpText());
        return int(ExitCode::done);
    }
    if (options.command == CommandLine::Command::version) {
        console.result(u"zentrova_provision "_s + builtInProgramVersion() + u'\n');
        return int(ExitCode::done);
    }

    SystemPlatform platform;  // no desktop: links are not opened
    try {
        DiagnosticLog::writeToSupportFolder(platform);
    } catch (const AppError& error) {
        console.message(u"Support folder unavailable: "_s + error.text());
    }
    const auto updateCheck = updateCheckFor(options, platform);
    if (const auto* error = std::get_if<UsageError>(&updateCheck)) {
        return usageError(console, *error);
    }
    AppState state(platform, QCoreApplication::applicationDirPath() + u"/data/assets"_s,
                   AppState::builtInPlatformToolsLocation(),
                   std::get<AppState::UpdateCheck>(updateCheck));
    // Started once the event loop runs, so that its end can end the loop.
    QTimer::singleShot(0, &application,
                       [&] { executeThenQuit(state, platform, console, options); });
    return QCoreApplication::exec();
}
