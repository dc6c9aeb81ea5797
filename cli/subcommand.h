#pragma once

#include <QCoro/QCoroTask>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>
#include <span>

#include "cli/exit_code.h"

class AppServices;
class Console;
class DeviceTracker;
struct CommandLine;

// One command of zentrova_provision: one row of the table that the parser, --help and the
// dispatch read, so that adding a command is adding a row.
struct Subcommand {
    // What a command runs with, once what its row needs is ready.
    struct Context {
        AppServices& services;
        Console& console;
        const CommandLine& options;
        // The usable ADB; only for a row that needs ADB or the tracker.
        QString adbPath = QString();
        // Following the adb server's devices; only for a row that needs the tracker.
        DeviceTracker* tracker = nullptr;
    };

    QLatin1StringView name;
    // Its form and what it does, as --help shows them; each line of `summary` is one line there.
    QLatin1StringView synopsis;
    QLatin1StringView summary;
    // Whether it is given devices: --all, or their serials after its name.
    bool takesDevices = false;
    // As in the window, the update check first: a newer release that must be installed ends it.
    bool needsUpdateCheck = false;
    bool needsAdb = false;
    // Follows the adb server's device list; through ADB, so a usable one comes first.
    bool needsTracker = false;
    QCoro::Task<ExitCode> (*execute)(Context context) = nullptr;
};

// Every command, in the order --help lists them.
std::span<const Subcommand> subcommands();
// The command `name` asks for, or nothing.
const Subcommand* subcommandNamed(QStringView name);
