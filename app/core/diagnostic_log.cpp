/*
 * Turns each text into a numbered, timed entry and hands it to the one sink installed for the
 * process. The file sink opens and closes its file for every entry, then rotates it once it has
 * reached the limit. Failures to open or lock the file are swallowed, so logging does not disturb
 * the caller.
 */
#include "core/diagnostic_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/app_error.h"
#include "core/platform.h"
#include "core/process_lock.h"

namespace {
std::unique_ptr<LogSink>& installedSink() {
    static std::unique_ptr<LogSink> sink;
    return sink;
}
quint64 nextSequence = 0;
}  // namespace

FileLogSink::FileLogSink(QString path, qint64 limit) : m_path(std::move(path)), m_limit(limit) {}

QString FileLogSink::earlierPath(const QString& path) {
    const QFileInfo file(path);
    return file.dir().filePath(file.completeBaseName() + QStringLiteral(".1.") + file.suffix());
}

QString FileLogSink::formatLine(const LogEntry& entry) {
    QString text = entry.text;
    // Backslashes go first, or those added for CR and LF would be doubled too; a typed \n and a
    // real line break thus stay distinct.
    text.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'\r', QStringLiteral("\\r"))
        .replace(u'\n', QStringLiteral("\\n"));
    // The text is filled in last, so a %1 inside it is not taken for a placeholder.
    return QStringLiteral("%1 #%2 FINEST %3\n")
        .arg(entry.time.toString(Qt::ISODateWithMs))
        .arg(entry.sequence)
        .arg(text);
}

void FileLogSink::write(const LogEntry& entry) {
    QFile file(m_path);
    if (!file.open(QIODevice::Append | QIODevice::Text)) return;
    file.write(formatLine(entry).toUtf8());
    const bool full = file.size() >= m_limit;
    file.close();
    if (full) rotate();
}

void FileLogSink::rotate() const {
    try {
        // Another process may be at it too: the one that holds the turn looks again.
        const auto turn = ProcessLock::acquire(m_path + QStringLiteral(".lock"));
        if (QFileInfo(m_path).size() < m_limit) return;
        const QString earlier = earlierPath(m_path);
        // QFile::rename does not overwrite, so the earlier file has to go first.
        QFile::remove(earlier);
        QFile::rename(m_path, earlier);
    } catch (const AppError&) {
        // Tried again after the next entry; a log never fails its writer.
    }
}

void DiagnosticLog::setSink(std::unique_ptr<LogSink> sink) { installedSink() = std::move(sink); }

void DiagnosticLog::writeToSupportFolder(const Platform& platform) {
    setSink(std::make_unique<FileLogSink>(platform.supportFolder() +
                                          QStringLiteral("/diagnostic.log")));
}

void DiagnosticLog::write(const QString& text) {
    // The number advances even without a sink: after three dropped entries the first line written
    // carries #3.
    const LogEntry entry{QDateTime::currentDateTime(), nextSequence++, text};
    if (auto& sink = installedSink()) sink->write(entry);
}
