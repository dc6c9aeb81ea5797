/*
 * Checks which sink an entry reaches, how the file sink formats it and how it keeps its files
 * small. The sink belongs to the whole process, so a test puts its own in place, writes, and takes
 * it out again with setSink(nullptr) before it looks at the file. CapturedLog stands in as a sink
 * that keeps entries in memory. Sequence numbers are likewise not tied to one test and are
 * compared with each other, not with fixed values.
 */
#include "core/diagnostic_log.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "memory_log_sink.h"

TEST(DiagnosticLog, FileSinkWritesOneLinePerEntryWithTimeSequenceAndLevel) {
    QTemporaryDir dir;
    const QString path = dir.filePath("diagnostic.log");
    DiagnosticLog::setSink(std::make_unique<FileLogSink>(path));
    DiagnosticLog::write("ADB: /usr/bin/adb devices");
    DiagnosticLog::write("DesktopAdbClient.getDevices failed: line one\nline two");
    DiagnosticLog::setSink(nullptr);

    QFile file(path);
    // Lines end as the platform ends them (CR LF on Windows).
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    // Group 1 is the sequence number and group 2 the text. \S* after the milliseconds leaves room
    // for a time zone suffix.
    const QRegularExpression shape(
        R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}\S* #(\d+) FINEST (.*)$)");
    const auto first = shape.match(lines[0]);
    const auto second = shape.match(lines[1]);
    ASSERT_TRUE(first.hasMatch()) << lines[0].toStdString();
    ASSERT_TRUE(second.hasMatch()) << lines[1].toStdString();
    EXPECT_EQ(first.captured(2), "ADB: /usr/bin/adb devices");
    // The line feed inside the entry is written as a backslash and an n, which keeps one entry on
    // one line.
    EXPECT_EQ(second.captured(2), "DesktopAdbClient.getDevices failed: line one\\nline two");
    EXPECT_EQ(second.captured(1).toULongLong(), first.captured(1).toULongLong() + 1);
}

TEST(DiagnosticLog, EntriesWithoutSinkAreDropped) {
    DiagnosticLog::setSink(nullptr);
    DiagnosticLog::write("nobody listens");
    // An entry written while there was no sink is not held back for the next one: the capture sees
    // the later entry alone.
    CapturedLog log;
    DiagnosticLog::write("captured");
    EXPECT_EQ(log.lines(), QStringList{"captured"});
}

// A station runs for days: the log keeps the current file and one earlier one, each a few MiB,
// however large it had grown before.
TEST(DiagnosticLog, FileSinkKeepsTheCurrentFileAndOneEarlierBounded) {
    QTemporaryDir dir;
    const QString path = dir.filePath("diagnostic.log");
    {
        QFile grown(path);
        ASSERT_TRUE(grown.open(QIODevice::WriteOnly));
        // Gives the file its size without writing 30 MiB of content.
        ASSERT_TRUE(grown.resize(30 * 1024 * 1024));
    }
    DiagnosticLog::setSink(std::make_unique<FileLogSink>(path));
    DiagnosticLog::write("the grown file's last entry");
    // The first entry still goes into the grown file, which is why that ends up larger than 30
    // MiB; this second one starts the new file.
    DiagnosticLog::write("the new file's first entry");
    DiagnosticLog::setSink(nullptr);
    EXPECT_GT(QFileInfo(dir.filePath("diagnostic.1.log")).size(), 30 * 1024 * 1024)
        << "the grown file is the earlier one";
    EXPECT_LT(QFileInfo(path).size(), 200);

    const qint64 limit = 2000;
    DiagnosticLog::setSink(std::make_unique<FileLogSink>(path, limit));
    // A line takes at least 42 bytes in the shape above, so 200 entries make over 8400 bytes and
    // pass the limit of 2000 several times. The 100 bytes allowed on top cover the entry that
    // crosses it.
    for (int entry = 0; entry < 200; ++entry) DiagnosticLog::write(QString("entry %1").arg(entry));
    DiagnosticLog::setSink(nullptr);
    const QStringList logs = QDir(dir.path()).entryList({"diagnostic*.log"}, QDir::Files);
    EXPECT_EQ(logs, (QStringList{"diagnostic.1.log", "diagnostic.log"}));
    for (const QString& log : logs) EXPECT_LT(QFileInfo(dir.filePath(log)).size(), limit + 100);
    QFile current(path);
    ASSERT_TRUE(current.open(QIODevice::ReadOnly));
    const QByteArray content = current.readAll();
    QFile earlier(dir.filePath("diagnostic.1.log"));
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    // Both files are searched because the change of files may fall right after the last entry.
    EXPECT_TRUE((content + earlier.readAll()).contains("entry 199")) << "the newest entry is kept";
}
