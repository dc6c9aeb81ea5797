#include "core/diagnostic_log.h"

#include <gtest/gtest.h>

#include <QFile>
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
    const QRegularExpression shape(
        R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}\S* #(\d+) FINEST (.*)$)");
    const auto first = shape.match(lines[0]);
    const auto second = shape.match(lines[1]);
    ASSERT_TRUE(first.hasMatch()) << lines[0].toStdString();
    ASSERT_TRUE(second.hasMatch()) << lines[1].toStdString();
    EXPECT_EQ(first.captured(2), "ADB: /usr/bin/adb devices");
    EXPECT_EQ(second.captured(2), "DesktopAdbClient.getDevices failed: line one\\nline two");
    EXPECT_EQ(second.captured(1).toULongLong(), first.captured(1).toULongLong() + 1);
}

TEST(DiagnosticLog, EntriesWithoutSinkAreDropped) {
    DiagnosticLog::setSink(nullptr);
    DiagnosticLog::write("nobody listens");
    CapturedLog log;
    DiagnosticLog::write("captured");
    EXPECT_EQ(log.lines(), QStringList{"captured"});
}
