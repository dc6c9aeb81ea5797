#pragma once

#include <QCoro/QCoroTask>

#include "cli/exit_code.h"

class AppState;
class Console;
struct CommandLine;

// `devices`: the attached devices, as lines or as one JSON array.
class DevicesCommand {
public:
    DevicesCommand(AppState& state, Console& console, const CommandLine& options)
        : m_state(state), m_console(console), m_options(options) {}

    QCoro::Task<ExitCode> execute();

private:
    AppState& m_state;
    Console& m_console;
    const CommandLine& m_options;
};
