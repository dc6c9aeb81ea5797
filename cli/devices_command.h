#pragma once

#include <QCoro/QCoroTask>

#include "cli/exit_code.h"
#include "cli/subcommand.h"

class Console;
struct CommandLine;

// `devices`: the attached devices, as lines or as one JSON array.
class DevicesCommand {
public:
    explicit DevicesCommand(const Subcommand::Context& context)
        : m_console(context.console), m_options(context.options), m_adbPath(context.adbPath) {}

    QCoro::Task<ExitCode> execute();

private:
    Console& m_console;
    const CommandLine& m_options;
    QString m_adbPath;
};
