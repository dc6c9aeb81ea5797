// How every child of the tool is started.
#include "core/child_process.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The fields of /proc/<pid>/stat after the name: state, parent, process group, ...
QList<QByteArray> statFields(const QByteArray& stat) {
    return stat.mid(stat.lastIndexOf(')') + 2).trimmed().split(' ');
}

// A terminal's Ctrl-C goes to the tool's process group; a child outside it goes on with its
// command until the tool decides otherwise.
TEST(ChildProcess, RunsInAProcessGroupOfItsOwn) {
    auto child = makeChildProcess(QStringLiteral("/bin/sh"),
                                  {QStringLiteral("-c"), QStringLiteral("cat /proc/$$/stat")});
    child->start(QIODevice::ReadOnly);
    ASSERT_TRUE(child->waitForStarted(10000));
    const qint64 pid = child->processId();
    ASSERT_TRUE(child->waitForFinished(10000));
    const QList<QByteArray> fields = statFields(child->readAllStandardOutput());
    ASSERT_GE(fields.size(), 3);
    EXPECT_EQ(fields[2].toLongLong(), pid) << "not the leader of its own group";
    EXPECT_NE(fields[2].toLongLong(), qint64(::getpgrp()));
}

TEST(ChildProcess, HasItsStandardInputClosed) {
    auto child = makeChildProcess(QStringLiteral("/bin/sh"),
                                  {QStringLiteral("-c"), QStringLiteral("wc -c")});
    child->start(QIODevice::ReadOnly);
    ASSERT_TRUE(child->waitForFinished(10000));
    EXPECT_EQ(child->readAllStandardOutput().trimmed(), QByteArray("0"));
}

}  // namespace
