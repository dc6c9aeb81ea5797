#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>
#include <variant>

#include "adb/device.h"
#include "cli/command_line.h"
#include "cli/exit_code.h"

class AppState;
class Console;

// `run`: provisions the named devices, or every Connected one, all at once, and ends when
// every run has ended.
class RunCommand {
public:
    RunCommand(AppState& state, Console& console, const CommandLine& options)
        : m_state(state), m_console(console), m_options(options) {}

    QCoro::Task<ExitCode> execute();

    // The serials to provision among the attached devices: with --all every Connected one, else
    // the named ones, each attached and Connected.
    static std::variant<QStringList, UsageError> targets(const CommandLine& options,
                                                         const QList<Device>& attached);

private:
    AppState& m_state;
    Console& m_console;
    const CommandLine& m_options;
};
