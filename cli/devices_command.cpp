#include "cli/devices_command.h"

#include <variant>

#include "cli/attached_devices.h"
#include "cli/command_line.h"
#include "cli/console.h"
#include "cli/preflight.h"

using namespace Qt::StringLiterals;

QCoro::Task<ExitCode> DevicesCommand::execute() {
    const std::variant<QString, ExitCode> cleared =
        co_await preflight(m_state, m_console, m_options);
    if (const ExitCode* refusal = std::get_if<ExitCode>(&cleared)) co_return *refusal;
    const std::optional<QList<Device>> devices =
        co_await attachedDevices(std::get<QString>(cleared), m_console);
    if (!devices) co_return ExitCode::noAdb;

    m_console.result(m_options.format().devices(*devices));
    // In the words of the selection screen's count.
    const qsizetype count = devices->size();
    m_console.message(u"%1 device%2 found"_s.arg(count).arg(count == 1 ? u""_s : u"s"_s));
    co_return ExitCode::done;
}
