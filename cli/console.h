#pragma once

#include <QString>
#include <cstdio>

// The program's two streams: results on standard output, messages and progress on standard
// error. Every write reaches its stream at once, so a script reads each line as it happens.
class Console {
public:
    Console(std::FILE* out = stdout, std::FILE* err = stderr);

    // Results: text as it is, UTF-8.
    void result(const QString& text);
    // One line on standard error.
    void message(const QString& line);
    // A progress line: on a terminal rewritten in place; elsewhere only `milestone` lines are
    // written, each on its own line, so that a log is not flooded.
    void progress(const QString& line, bool milestone);
    // Ends a progress line on a terminal.
    void endProgress();

private:
    void write(std::FILE* stream, const QByteArray& bytes);

    std::FILE* m_out;
    std::FILE* m_err;
    bool m_errIsTerminal;
    bool m_progressShown = false;
};
