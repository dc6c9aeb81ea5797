/*
 * Writes the listing to standard output and the count to standard error, so the count never mixes
 * into text that a script parses. Without a listing it ends before writing either.
 */
#include "cli/devices_command.h"

#include "cli/attached_devices.h"
#include "cli/command_line.h"
#include "cli/console.h"

using namespace Qt::StringLiterals;

QCoro::Task<ExitCode> DevicesCommand::execute() {
    const std::optional<QList<Device>> devices = co_await attachedDevices(m_adbPath, m_console);
    if (!devices) co_return ExitCode::noAdb;

    m_console.result(m_options.format().devices(*devices));
    // In the words of the selection screen's count.
    const qsizetype count = devices->size();
    m_console.message(u"%1 device%2 found"_s.arg(count).arg(count == 1 ? u""_s : u"s"_s));
    co_return ExitCode::done;
}
