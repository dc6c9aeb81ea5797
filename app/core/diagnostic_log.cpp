#include "core/diagnostic_log.h"

#include <QFile>

#include "core/platform.h"

namespace {
std::unique_ptr<LogSink>& installedSink() {
    static std::unique_ptr<LogSink> sink;
    return sink;
}
quint64 nextSequence = 0;
}  // namespace

FileLogSink::FileLogSink(QString path) : m_path(std::move(path)) {}

QString FileLogSink::formatLine(const LogEntry& entry) {
    QString text = entry.text;
    text.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'\r', QStringLiteral("\\r"))
        .replace(u'\n', QStringLiteral("\\n"));
    return QStringLiteral("%1 #%2 FINEST %3\n")
        .arg(entry.time.toString(Qt::ISODateWithMs))
        .arg(entry.sequence)
        .arg(text);
}

void FileLogSink::write(const LogEntry& entry) {
    QFile file(m_path);
    if (file.open(QIODevice::Append | QIODevice::Text)) file.write(formatLine(entry).toUtf8());
}

void DiagnosticLog::setSink(std::unique_ptr<LogSink> sink) { installedSink() = std::move(sink); }

void DiagnosticLog::writeToSupportFolder(const Platform& platform) {
    setSink(std::make_unique<FileLogSink>(platform.supportFolder() +
                                          QStringLiteral("/diagnostic.log")));
}

void DiagnosticLog::write(const QString& text) {
    const LogEntry entry{QDateTime::currentDateTime(), nextSequence++, text};
    if (auto& sink = installedSink()) sink->write(entry);
}
