#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <variant>

#include "cli/exit_code.h"

class AppState;
class Console;
struct CommandLine;

// What a command needs before it touches a device: for the commands that provision, the
// window's update check first (a newer release that must be installed ends them); then a
// usable ADB. Gives the ADB's path, or the exit code, with its one-line message written.
QCoro::Task<std::variant<QString, ExitCode>> preflight(AppState& state, Console& console,
                                                       const CommandLine& options);
