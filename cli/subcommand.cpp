/*
 * Keeps the commands in one static table and finds them by name. Each row joins its help text and
 * its needs to a function pointer, an instance of one template that builds the command object and
 * awaits it.
 */
#include "cli/subcommand.h"

#include <algorithm>

#include "cli/devices_command.h"
#include "cli/run_command.h"
#include "cli/station_mode.h"

using namespace Qt::StringLiterals;

namespace {

// Runs the command class `C`, made from the context.
template <typename C>
QCoro::Task<ExitCode> executeAs(Subcommand::Context context) {
    // The object lives in this coroutine's frame, together with the context copy. Returning
    // command.execute() without awaiting it would destroy the object while its own coroutine still
    // used it.
    C command(context);
    co_return co_await command.execute();
}

// Needs that a row leaves out stay false. Designated initializers must keep the order of the
// struct's fields.
const Subcommand table[] = {
    {.name = "devices"_L1,
     .synopsis = "devices [--json]"_L1,
     .summary = "list the attached devices: \"<serial><TAB><status>\", or with\n"
                "--json one JSON array of {\"serial\", \"status\"}"_L1,
     .needsAdb = true,
     .execute = executeAs<DevicesCommand>},
    {.name = "run"_L1,
     .synopsis = "run (--all | SERIAL...) [--json]"_L1,
     .summary = "provision the named devices, or every Connected one, all at\n"
                "once; a line per step, or with --json one JSON object per step\n"
                "(JSON Lines)"_L1,
     .takesDevices = true,
     .needsUpdateCheck = true,
     .needsAdb = true,
     .execute = executeAs<RunCommand>},
    {.name = "watch"_L1,
     .synopsis = "watch [--json]"_L1,
     .summary = "station mode: provision each device once as it becomes\n"
                "Connected, until Ctrl-C (SIGINT) or SIGTERM. The first stops\n"
                "taking devices and waits for the running ones; a second ends\n"
                "at once, recording the runs cut short as \"interrupted\""_L1,
     .needsUpdateCheck = true,
     .needsAdb = true,
     .needsTracker = true,
     .execute = executeAs<StationMode>},
};

}  // namespace

std::span<const Subcommand> subcommands() { return table; }

// The match is exact and case-sensitive. The pointer leads into the static table, so it stays
// valid and is not to be freed.
const Subcommand* subcommandNamed(QStringView name) {
    const auto found = std::find_if(std::begin(table), std::end(table),
                                    [name](const Subcommand& row) { return row.name == name; });
    return found == std::end(table) ? nullptr : found;
}
