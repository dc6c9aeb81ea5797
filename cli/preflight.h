#pragma once

#include <QCoro/QCoroTask>
#include <optional>

#include "cli/exit_code.h"
#include "cli/subcommand.h"

// What `command`'s row needs before it touches a device, readied in order: the window's update
// check (a newer release that must be installed ends it), a usable ADB, the device tracker on
// that ADB (put in `context`). Nothing when all is ready, else the exit code, with its one-line
// message written.
QCoro::Task<std::optional<ExitCode>> preflight(const Subcommand& command,
                                               Subcommand::Context& context);
