#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>
#include <variant>

#include "cli/output_format.h"

struct Subcommand;

// A command line that cannot be carried out, with the one line that says why.
struct UsageError {
    QString message;
};

// What the program was asked to do, read from its arguments.
struct CommandLine {
    // A command of the table, or instead --help or --version, which are answered whatever else
    // the line holds (help first).
    enum class Request { command, help, version };

    Request request = Request::help;
    const Subcommand* command = nullptr;  // the one asked for, with Request::command
    bool json = false;
    bool all = false;
    QStringList serials;  // each passes the input rules; in the order given, each once
    std::optional<QString> adbPath;
    bool downloadAdb = false;
    // A staging update endpoint and the certificate authority (PEM file) that signed it.
    std::optional<QUrl> updateHost;
    std::optional<QString> updateCertificateAuthority;

    // Lines for a person, or JSON with --json.
    OutputFormat format() const {
        return OutputFormat(json ? OutputFormat::Style::json : OutputFormat::Style::human);
    }

    // The arguments after the program's name. Options may come before or after the command;
    // "--" ends them.
    static std::variant<CommandLine, UsageError> parse(const QStringList& arguments);

    // What --help prints: the commands, the options and the exit codes.
    static QString helpText();
};
