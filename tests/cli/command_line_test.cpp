// Reading the command line: every accepted form, and every refusal with its one line.
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include "cli/subcommand.h"

namespace {

// What a line asks for: the command's name, or the option answered instead.
QString askedFor(const CommandLine& line) {
    // For help and version the command is not looked at, so a row such as "run -h" expects only
    // "--help".
    switch (line.request) {
        case CommandLine::Request::help:
            return QStringLiteral("--help");
        case CommandLine::Request::version:
            return QStringLiteral("--version");
        case CommandLine::Request::command:
            break;
    }
    // A line without a command gives a readable text here, so a wrong parse shows up as a failed
    // comparison and not as a null pointer access.
    return line.command ? QString(line.command->name) : QStringLiteral("(no command)");
}

// Rows fill the fields by position and leave out the defaults at the end. The two adjacent flags
// are both bool, so swapping them would still compile and silently change what the rows mean: "{},
// false, true" is no serials, not all, JSON.
struct AcceptedCase {
    const char* name;
    QStringList arguments;
    QString asked;  // a command's name, or --help or --version
    QStringList serials = {};
    bool all = false;
    bool json = false;
    std::optional<QString> adbPath = std::nullopt;
    bool downloadAdb = false;
};

class AcceptedCommandLine : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptedCommandLine, ReadsAsAsked) {
    const auto parsed = CommandLine::parse(GetParam().arguments);
    const auto* error = std::get_if<UsageError>(&parsed);
    // The message is evaluated only when the assertion fails, and then error is not null. The
    // assertion also has to come before std::get, which throws if the variant holds the error.
    ASSERT_EQ(error, nullptr) << error->message.toStdString();
    const CommandLine& line = std::get<CommandLine>(parsed);
    EXPECT_EQ(askedFor(line), GetParam().asked);
    EXPECT_EQ(line.serials, GetParam().serials);
    EXPECT_EQ(line.all, GetParam().all);
    EXPECT_EQ(line.json, GetParam().json);
    EXPECT_EQ(line.adbPath, GetParam().adbPath);
    EXPECT_EQ(line.downloadAdb, GetParam().downloadAdb);
}

// A repeated serial keeps its first place: R58M123, given first and third, is expected once, at
// the front. After "--" a word that starts with a dash is a serial and not an option. Help is
// answered even where the rest would be refused, as "run" alone needs serials or --all, and it
// beats --version in spite of coming second.
INSTANTIATE_TEST_SUITE_P(
    Forms, AcceptedCommandLine,
    ::testing::Values(
        AcceptedCase{"Devices", {"devices"}, "devices"},
        AcceptedCase{"DevicesJson", {"devices", "--json"}, "devices", {}, false, true},
        AcceptedCase{"OptionsBeforeTheCommand", {"--json", "watch"}, "watch", {}, false, true},
        AcceptedCase{"RunAll", {"run", "--all"}, "run", {}, true},
        AcceptedCase{"RunSerialsInOrderEachOnce",
                     {"run", "R58M123", "192.168.1.20:5555", "R58M123", "emulator-5554"},
                     "run",
                     {"R58M123", "192.168.1.20:5555", "emulator-5554"}},
        AcceptedCase{"SerialAfterTheEndOfOptions",
                     {"run", "--", "-odd-but-valid"},
                     "run",
                     {"-odd-but-valid"}},
        AcceptedCase{"AdbPath",
                     {"devices", "--adb", "/opt/pt/adb"},
                     "devices",
                     {},
                     false,
                     false,
                     QStringLiteral("/opt/pt/adb")},
        AcceptedCase{"AdbPathInline",
                     {"--adb=/opt/pt/adb", "devices"},
                     "devices",
                     {},
                     false,
                     false,
                     QStringLiteral("/opt/pt/adb")},
        AcceptedCase{"DownloadAdb",
                     {"watch", "--download-adb"},
                     "watch",
                     {},
                     false,
                     false,
                     std::nullopt,
                     true},
        AcceptedCase{"Help", {"--help"}, "--help"},
        AcceptedCase{"HelpWinsOverAnUnfinishedLine", {"run", "-h"}, "--help"},
        AcceptedCase{"Version", {"--version"}, "--version"},
        AcceptedCase{"HelpAndVersion", {"--version", "--help"}, "--help"}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    QStringList arguments;
    QString message;
};

class RefusedCommandLine : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedCommandLine, SaysWhyInOneLine) {
    const auto parsed = CommandLine::parse(GetParam().arguments);
    const auto* error = std::get_if<UsageError>(&parsed);
    // This has to stop the test, since the lines after it read the message through the pointer,
    // which is null when the line was accepted.
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->message, GetParam().message);
    EXPECT_FALSE(error->message.contains(u'\n'));
}

// Each row breaks one rule and is otherwise complete, so that no other refusal can come first: the
// rows on the update host carry --all because "run" without it would be refused for that. An empty
// inline value counts as a missing one, so "--adb=" reads like "--adb" at the end of the line. The
// refused text is quoted in escaped form: the line break in "R58M\n" appears as a backslash and an
// "n", which keeps the message on one line.
INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedCommandLine,
    ::testing::Values(
        RefusedCase{"Nothing", {}, "No command given"},
        RefusedCase{"UnknownCommand", {"list"}, "Unknown command: \"list\""},
        RefusedCase{"UnknownOption", {"devices", "--verbose"}, "Unknown option: \"--verbose\""},
        RefusedCase{"SwitchWithAValue", {"devices", "--json=yes"}, "--json takes no value"},
        RefusedCase{"AdbWithoutPath", {"devices", "--adb"}, "--adb needs a value"},
        RefusedCase{"AdbWithEmptyPath", {"devices", "--adb="}, "--adb needs a value"},
        RefusedCase{"RunWithNothingToDo", {"run"}, "run needs --all or the serials of the devices"},
        RefusedCase{
            "RunWithBoth", {"run", "--all", "R58M123"}, "run takes --all or serials, not both"},
        RefusedCase{"AllOutsideRun", {"watch", "--all"}, "--all is only for run"},
        RefusedCase{
            "SerialsOutsideRun", {"devices", "R58M123"}, "Unexpected argument: \"R58M123\""},
        RefusedCase{"SerialWithASpace", {"run", "R58M 123"}, "Invalid device serial: \"R58M 123\""},
        RefusedCase{"SerialWithAShellCharacter",
                    {"run", "R58M;reboot"},
                    "Invalid device serial: \"R58M;reboot\""},
        // Written so that it stays on one line.
        RefusedCase{
            "SerialWithALineBreak", {"run", "R58M\n"}, "Invalid device serial: \"R58M\\n\""},
        RefusedCase{"SerialTooLong",
                    {"run", QString(65, u'a')},
                    "Invalid device serial: \"" + QString(65, u'a') + "\""},
        RefusedCase{"AdbAndDownload",
                    {"devices", "--adb", "/x/adb", "--download-adb"},
                    "--adb and --download-adb cannot be used together"},
        RefusedCase{"UpdateHostWithAPath",
                    {"run", "--all", "--update-host", "https://updates.example/api"},
                    "--update-host must be https://host or https://host:port: "
                    "\"https://updates.example/api\""},
        RefusedCase{"UpdateHostNotHttps",
                    {"run", "--all", "--update-host", "http://updates.example"},
                    "--update-host must be https://host or https://host:port: "
                    "\"http://updates.example\""},
        RefusedCase{"UpdateAuthorityAlone",
                    {"run", "--all", "--update-ca", "/tmp/ca.pem"},
                    "--update-ca is only for --update-host"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLineHelp, NamesEveryCommandOptionAndExitCode) {
    const QString help = CommandLine::helpText();
    for (const char* word :
         {"devices", "run", "watch", "--all", "--json", "--adb PATH", "--download-adb", "--version",
          "--help", "--update-host", "--update-ca"}) {
        EXPECT_TRUE(help.contains(QLatin1String(word))) << word;
    }
    // A bare digit could be found anywhere in the text, so the search includes the layout: a line
    // that starts with two spaces, the code and two more spaces. The exit codes 0 to 4 each need
    // such a line.
    for (int code = 0; code <= 4; ++code) {
        EXPECT_TRUE(help.contains(QStringLiteral("\n  %1  ").arg(code))) << code;
    }
}

// Each command's form, with what it does from the 34th column on: beside a form that leaves
// room, else below it.
TEST(CommandLineHelp, ListsEachCommandWithItsFormAndWhatItDoes) {
    const QString help = CommandLine::helpText();
    const qsizetype start = help.indexOf("Commands:\n");
    // The search begins at the line break in front of "Options:", which is the blank line between
    // the sections. The part cut out therefore still ends with the line break of its last line, as
    // the expected text does.
    const qsizetype end = help.indexOf("\nOptions:\n");
    // indexOf() gives -1 for a heading that is missing. Stopping here prints the whole help text,
    // where cutting with such positions would only give a confusing difference.
    ASSERT_TRUE(start >= 0 && end > start) << help.toStdString();
    // Compared as std::string, so that a failure prints as readable text.
    EXPECT_EQ(help.mid(start, end - start).toStdString(),
              R"(Commands:
  devices [--json]               list the attached devices: "<serial><TAB><status>", or with
                                 --json one JSON array of {"serial", "status"}
  run (--all | SERIAL...) [--json]
                                 provision the named devices, or every Connected one, all at
                                 once; a line per step, or with --json one JSON object per step
                                 (JSON Lines)
  watch [--json]                 station mode: provision each device once as it becomes
                                 Connected, until Ctrl-C (SIGINT) or SIGTERM. The first stops
                                 taking devices and waits for the running ones; a second ends
                                 at once, recording the runs cut short as "interrupted"
)");
}

}  // namespace
