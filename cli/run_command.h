#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>
#include <variant>

#include "adb/device.h"
#include "cli/command_line.h"
#include "cli/exit_code.h"
#include "provisioning/batch_device.h"

class AppState;
class Console;

// `run`: provisions the named devices, or every Connected one, side by side (as many at a time
// as the provisioning runner allows), and ends when every run has ended.
class RunCommand {
public:
    RunCommand(AppState& state, Console& console, const CommandLine& options)
        : m_state(state), m_console(console), m_options(options) {}

    QCoro::Task<ExitCode> execute();

    // The devices to provision among the attached ones: with --all every Connected one, else
    // the named ones, each attached and Connected; each marked when another attached device
    // reports its serial.
    static std::variant<QList<BatchDevice>, UsageError> targets(const CommandLine& options,
                                                                const QList<Device>& attached);

private:
    AppState& m_state;
    Console& m_console;
    const CommandLine& m_options;
};
