/*
 * Turns the program's arguments into a CommandLine or a UsageError, and builds the help text.
 * Parsing has two passes: readArguments sorts the arguments into options and plain words, filling
 * a Reading, then checkCommand takes the first word as the command and checks the rest against
 * what that command accepts. The first error found ends the parse. Rules that involve several
 * options wait for the second pass, so the order of options on the line does not matter to them.
 * The command table from subcommands() drives both the checks and the help.
 */
#include "cli/command_line.h"

#include <QHash>
#include <QRegularExpression>

#include "cli/json_text.h"
#include "cli/subcommand.h"
#include "provisioning/input_rules.h"

using namespace Qt::StringLiterals;

namespace {

using Request = CommandLine::Request;

// Accepts only an https scheme, a host name or bracketed IPv6 address, and an optional port. Plain
// http, a path or even a closing slash is refused.
bool isUpdateOrigin(const QString& text) {
    static const QRegularExpression origin(
        uR"(^https://([A-Za-z0-9.-]+|\[[0-9A-Fa-f:.]+\])(:[0-9]{1,5})?$)"_s);
    return origin.match(text).hasMatch();
}

// What has been read so far.
struct Reading {
    CommandLine line;
    bool help = false;
    bool version = false;
    QStringList words;  // the command and its serials
};

using Switch = void (*)(Reading&);
using Valued = std::optional<UsageError> (*)(Reading&, const QString&);

// Options that take no value. The lambdas capture nothing, so they convert to plain function
// pointers, and looking up an unknown name yields a null pointer, which readArguments uses as its
// test.
const QHash<QString, Switch>& switches() {
    static const QHash<QString, Switch> all{
        {u"--help"_s, [](Reading& r) { r.help = true; }},
        {u"-h"_s, [](Reading& r) { r.help = true; }},
        {u"--version"_s, [](Reading& r) { r.version = true; }},
        {u"--json"_s, [](Reading& r) { r.line.json = true; }},
        {u"--all"_s, [](Reading& r) { r.line.all = true; }},
        {u"--download-adb"_s, [](Reading& r) { r.line.downloadAdb = true; }},
    };
    return all;
}

// Options that need a value. Each function stores the value or returns the error that refuses it;
// readArguments has already turned away empty values.
const QHash<QString, Valued>& valuedOptions() {
    static const QHash<QString, Valued> all{
        {u"--adb"_s,
         [](Reading& r, const QString& path) -> std::optional<UsageError> {
             r.line.adbPath = path;
             return std::nullopt;
         }},
        {u"--update-host"_s,
         [](Reading& r, const QString& origin) -> std::optional<UsageError> {
             if (!isUpdateOrigin(origin)) {
                 return UsageError{u"--update-host must be https://host or https://host:port: "_s +
                                   jsonText(origin)};
             }
             r.line.updateHost = QUrl(origin);
             return std::nullopt;
         }},
        {u"--update-ca"_s,
         [](Reading& r, const QString& file) -> std::optional<UsageError> {
             r.line.updateCertificateAuthority = file;
             return std::nullopt;
         }},
    };
    return all;
}

std::optional<UsageError> readArguments(const QStringList& arguments, Reading& reading) {
    bool optionsEnded = false;
    // The loop header does not advance the index, because an option may also consume the argument
    // after it.
    for (qsizetype next = 0; next < arguments.size();) {
        const QString& argument = arguments[next++];
        // A lone "-" counts as a word, and so does everything after "--", even when it begins with
        // a dash.
        if (optionsEnded || !argument.startsWith(u'-') || argument == u"-") {
            reading.words.append(argument);
            continue;
        }
        if (argument == u"--") {
            optionsEnded = true;
            continue;
        }
        const QString name = argument.section(u'=', 0, 0);
        const bool hasInlineValue = argument.contains(u'=');
        if (const Switch apply = switches().value(name)) {
            if (hasInlineValue) return UsageError{name + u" takes no value"_s};
            apply(reading);
        } else if (const Valued apply = valuedOptions().value(name)) {
            // Splits at the first equals sign only, so "--adb=/a=b" gives the value "/a=b".
            // Without an equals sign the next argument is taken whatever it looks like: "--adb
            // --json" names a file called "--json". At the end of the line the value is empty and
            // is refused below.
            const QString value = hasInlineValue            ? argument.section(u'=', 1)
                                  : next < arguments.size() ? arguments[next++]
                                                            : QString();
            if (value.isEmpty()) return UsageError{name + u" needs a value"_s};
            if (auto error = apply(reading, value)) return error;
        } else {
            return UsageError{u"Unknown option: "_s + jsonText(argument)};
        }
    }
    return std::nullopt;
}

// The names of the commands given devices, for a refusal of --all elsewhere.
QString commandsTakingDevices() {
    QStringList names;
    for (const Subcommand& command : subcommands()) {
        if (command.takesDevices) names.append(command.name);
    }
    return names.join(u" or "_s);
}

// What follows the command's name: its devices, or nothing.
std::optional<UsageError> checkOperands(const Subcommand& command, const QStringList& rest,
                                        CommandLine& line) {
    // A command without devices accepts neither words nor --all; a stray word is reported first.
    if (!command.takesDevices) {
        if (!rest.isEmpty()) return UsageError{u"Unexpected argument: "_s + jsonText(rest.first())};
        if (line.all) return UsageError{u"--all is only for "_s + commandsTakingDevices()};
        return std::nullopt;
    }
    // Exactly one of --all and a list of serials must be present, so a command never picks all
    // devices by default.
    if (line.all && !rest.isEmpty()) {
        return UsageError{command.name + u" takes --all or serials, not both"_s};
    }
    if (!line.all && rest.isEmpty()) {
        return UsageError{command.name + u" needs --all or the serials of the devices"_s};
    }
    for (const QString& serial : rest) {
        if (!isValidSerial(serial))
            return UsageError{u"Invalid device serial: "_s + jsonText(serial)};
        // A serial given twice is kept once, at its first place: A B A becomes A B.
        if (!line.serials.contains(serial)) line.serials.append(serial);
    }
    return std::nullopt;
}

// The command and what it takes, once every argument is read.
std::optional<UsageError> checkCommand(Reading& reading) {
    CommandLine& line = reading.line;
    if (reading.words.isEmpty()) return UsageError{u"No command given"_s};
    const Subcommand* command = subcommandNamed(reading.words.first());
    if (!command) return UsageError{u"Unknown command: "_s + jsonText(reading.words.first())};
    line.request = Request::command;
    line.command = command;
    if (auto error = checkOperands(*command, reading.words.mid(1), line)) return error;
    if (line.adbPath && line.downloadAdb) {
        return UsageError{u"--adb and --download-adb cannot be used together"_s};
    }
    // Checked here rather than where the option is read, since --update-host may come later on the
    // line.
    if (line.updateCertificateAuthority && !line.updateHost) {
        return UsageError{u"--update-ca is only for --update-host"_s};
    }
    return std::nullopt;
}

// A command's lines under "Commands:": its form, then what it does from the description column
// on, below the form when the form leaves no room.
QString helpEntry(const Subcommand& command) {
    // The same column at which the descriptions under "Options:" in helpText begin; the two must
    // change together.
    constexpr qsizetype descriptionColumn = 33;
    const QString indent(descriptionColumn, u' ');
    QString entry = u"  "_s + command.synopsis;
    // Strictly less, so at least one space parts the form from its description. A form of 32
    // characters with its indent still fits; one of 33 sends the description to the next line.
    if (entry.size() < descriptionColumn) {
        entry = entry.leftJustified(descriptionColumn);
    } else {
        entry += u'\n' + indent;
    }
    // Further lines of a summary are indented to the same column.
    return entry + QString(command.summary).replace(u'\n', u'\n' + indent) + u'\n';
}

}  // namespace

std::variant<CommandLine, UsageError> CommandLine::parse(const QStringList& arguments) {
    Reading reading;
    // Runs before help is considered, so an unknown option or a missing value is reported even
    // beside --help. Only the checks of the command and its devices are skipped for help and
    // version.
    if (auto error = readArguments(arguments, reading)) return *error;
    // Help and version are answered whatever else the line holds.
    if (reading.help || reading.version) {
        // Help wins when both are asked for.
        reading.line.request = reading.help ? Request::help : Request::version;
        return reading.line;
    }
    if (auto error = checkCommand(reading)) return *error;
    return reading.line;
}

QString CommandLine::helpText() {
    QString help =
        uR"(Usage: zentrova_provision COMMAND [OPTIONS]

Provisions Android devices for ZENTROVA MDM from a terminal: installs the agent, makes it
Device Owner, reads the IMEI, switches developer settings off and reboots the device.

Commands:
)"_s;
    // The entries appear in the order of the command table, so a command added there shows up here
    // without a change.
    for (const Subcommand& command : subcommands()) help += helpEntry(command);
    return help +
           uR"(
Options:
  --adb PATH                     use this ADB executable instead of searching for one
  --download-adb                 when no ADB is found, download platform-tools into the
                                 support folder first
  --json                         results for scripts, on standard output
  --version                      print the program's version
  --help                         print this help
  --update-host https://HOST[:PORT]
                                 ask this update endpoint instead of the built-in one (a
                                 staging server)
  --update-ca FILE               also trust this certificate authority (PEM) for it

Every finished run is added to the provisioning record (provisioning-record.csv in the
support folder), as in the window.

Exit codes:
  0  every device provisioned (devices and watch: ended normally)
  1  at least one device failed or was interrupted
  2  usage error: unknown option, a serial that breaks the input rules or is not attached,
     run with nothing to do
  3  no usable ADB (see --adb and --download-adb)
  4  an update is required: nothing was provisioned
)"_s;
}
