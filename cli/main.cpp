// zentrova_provision: the provisioning of the window from a terminal, on the same services
// root, without the window's session (Qt Core and Network only).
#include <QCoreApplication>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <variant>

#include "cli/command_line.h"
#include "cli/console.h"
#include "cli/exit_code.h"
#include "cli/preflight.h"
#include "cli/subcommand.h"
#include "core/app_error.h"
#include "core/diagnostic_log.h"
#include "core/program_version.h"
#include "core/system_platform.h"
#include "state/app_services.h"
#include "update/network_fetch.h"
#include "update/update_checker.h"

using namespace Qt::StringLiterals;

namespace {

// The built-in update check, or the staging endpoint the command line names, trusted through
// its own certificate authority besides the system's.
std::variant<AppServices::UpdateCheck, UsageError> updateCheckFor(const CommandLine& options,
                                                                  Platform& platform) {
    if (!options.updateHost) return AppServices::builtInUpdateCheck(platform, networkFetch());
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

// Readies what the command's row needs, then runs it.
QCoro::Task<ExitCode> execute(Subcommand::Context context) {
    const Subcommand& command = *context.options.command;
    const std::optional<ExitCode> refusal = co_await preflight(command, context);
    if (refusal) co_return *refusal;
    co_return co_await command.execute(context);
}

QCoro::Task<> executeThenQuit(Subcommand::Context context) {
    const ExitCode code = co_await execute(context);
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
    if (options.request == CommandLine::Request::help) {
        console.result(CommandLine::helpText());
        return int(ExitCode::done);
    }
    if (options.request == CommandLine::Request::version) {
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
    // The services alone: the window's session and its cells have no part here.
    AppServices services(platform, QCoreApplication::applicationDirPath() + u"/data/assets"_s,
                         AppServices::builtInPlatformToolsLocation(),
                         std::get<AppServices::UpdateCheck>(updateCheck));
    // Started once the event loop runs, so that its end can end the loop.
    QTimer::singleShot(0, &application, [&] { executeThenQuit({services, console, options}); });
    return QCoreApplication::exec();
}
