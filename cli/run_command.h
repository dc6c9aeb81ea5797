#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>
#include <variant>

#include "adb/device.h"
#include "cli/command_line.h"
#include "cli/exit_code.h"
#include "cli/subcommand.h"
#include "provisioning/batch_device.h"

class AppServices;
class Console;

// `run`: provisions the named devices, or every Connected one, side by side (as many at a time
// as the provisioning runner allows), and ends when every run has ended.
class RunCommand {
public:
    explicit RunCommand(const Subcommand::Context& context)
        : m_services(context.services),
          m_console(context.console),
          m_options(context.options),
          m_adbPath(context.adbPath) {}

    QCoro::Task<ExitCode> execute();

    // The devices to provision among the attached ones: with --all every Connected one, else
    // the named ones, each attached and Connected; each marked when another attached device
    // reports its serial.
    static std::variant<QList<BatchDevice>, UsageError> targets(const CommandLine& options,
                                                                const QList<Device>& attached);

private:
    AppServices& m_services;
    Console& m_console;
    const CommandLine& m_options;
    QString m_adbPath;
};
