#include "cli/console.h"

#include "core/diagnostic_log.h"

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

bool isTerminal(std::FILE* stream) {
#ifdef Q_OS_WIN
    return _isatty(_fileno(stream));
#else
    return ::isatty(::fileno(stream));
#endif
}

}  // namespace

Console::Console(std::FILE* out, std::FILE* err)
    : m_out(out), m_err(err), m_errIsTerminal(isTerminal(err)) {
#ifdef Q_OS_WIN
    // Device texts and the explanations are UTF-8; the console shows them as such.
    SetConsoleOutputCP(CP_UTF8);
#endif
}

void Console::result(const QString& text) { write(m_out, text.toUtf8()); }

void Console::message(const QString& line) {
    // What the technician was told is in the log beside what led to it.
    DiagnosticLog::write(QStringLiteral("Said: ") + line);
    endProgress();
    write(m_err, line.toUtf8() + '\n');
}

void Console::progress(const QString& line, bool milestone) {
    if (m_errIsTerminal) {
        // Back to the start of the line, the new text, then the rest of the old one cleared.
        write(m_err, "\r" + line.toUtf8() + "\x1b[K");
        m_progressShown = true;
    } else if (milestone) {
        write(m_err, line.toUtf8() + '\n');
    }
}

void Console::endProgress() {
    if (!m_progressShown) return;
    m_progressShown = false;
    write(m_err, "\n");
}

void Console::write(std::FILE* stream, const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}
