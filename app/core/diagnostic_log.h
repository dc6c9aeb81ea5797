#pragma once

#include <QDateTime>
#include <QString>
#include <memory>

// One entry of the diagnostic log. Every entry is written at the lowest level.
struct LogEntry {
    QDateTime time;
    quint64 sequence = 0;
    QString text;
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(const LogEntry& entry) = 0;
};

// Appends one line per entry to a file: time, sequence number, level, text. Line breaks inside
// the text are escaped so that an entry never spans two lines. A station runs for days: once the
// file passes `limit` bytes it becomes the one earlier file (".1" before the extension) and a
// new one begins, whichever of the processes writing it gets there first.
class FileLogSink final : public LogSink {
public:
    static constexpr qint64 defaultLimit = 4 * 1024 * 1024;

    explicit FileLogSink(QString path, qint64 limit = defaultLimit);
    void write(const LogEntry& entry) override;

    static QString formatLine(const LogEntry& entry);
    // Where the earlier file of `path` goes: "diagnostic.log" becomes "diagnostic.1.log".
    static QString earlierPath(const QString& path);

private:
    void rotate() const;

    QString m_path;
    qint64 m_limit;
};

class Platform;

// The module's single diagnostic log. Until a sink is installed, entries are dropped; nothing
// ever goes to standard output.
namespace DiagnosticLog {
void setSink(std::unique_ptr<LogSink> sink);
// Writes to "diagnostic.log" in the platform's support folder, the one file of the window and
// the command line. Raises AppError when there is no support folder.
void writeToSupportFolder(const Platform& platform);
void write(const QString& text);
}  // namespace DiagnosticLog
