// The test kit's fake adb program: what every other adb test relies on.
#include "fake_adb.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <vector>

#include "fake_adb_files.h"
#include "process_guard.h"
#include "wait_for.h"

using namespace std::chrono_literals;

namespace {

// The exit code stays -1 when run() gives up. No row below expects -1, so a program that never
// finished fails the exit code check and does not pass for a silent success.
struct Answer {
    int exitCode = -1;
    QByteArray stdOut;
    QByteArray stdErr;
};

Answer run(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    // waitForFinished() is false both when ten seconds pass and when the program could not be
    // started. Either way the default Answer goes back, and the QProcess destructor kills what may
    // still be running.
    if (!process.waitForFinished(10000)) return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

struct AnswerCase {
    const char* name;
    QList<std::pair<QStringList, FakeAdb::Reply>> rules;  // oldest first
    QStringList args;
    int exitCode;
    QByteArray stdOut{};
    QByteArray stdErr{};
};

class FakeAdbAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(FakeAdbAnswer, ComesFromTheNewestRuleWhoseArgumentsArePrefixOfItsOwn) {
    FakeAdb adb;
    // Rules must be added in the order of the row, as a later on() takes precedence: with exit
    // codes 1 and then 2 for "devices", the run has to end with 2.
    for (const auto& [prefix, reply] : GetParam().rules) adb.on(prefix, reply);

    const Answer answer = run(adb.path(), GetParam().args);

    EXPECT_EQ(answer.exitCode, GetParam().exitCode);
    EXPECT_EQ(answer.stdOut, GetParam().stdOut);
    EXPECT_EQ(answer.stdErr, GetParam().stdErr);
    // The record is compared in every row, so a call that matches no rule must be recorded too,
    // and exactly once.
    EXPECT_EQ(adb.invocations(), QList<QStringList>{GetParam().args});
}

// Prefixes are compared argument by argument, not as text: a rule for "devices" answers "devices
// -l" given as two arguments but not the single argument "devices-l". A rule with more arguments
// than the call does not match either, and the call falls back to silence and exit code 0. Byte
// strings with a zero inside are built with their length, since a QByteArray made from a plain
// literal would stop there: "a\0b\xff\n" needs its 5 to keep all five bytes.
INSTANTIATE_TEST_SUITE_P(
    FakeAdb, FakeAdbAnswer,
    ::testing::Values(
        AnswerCase{"noRuleExitsZeroInSilence", {}, {"start-server"}, 0},
        AnswerCase{"versionWithoutARuleAnswersAsAdb",
                   {},
                   {"version"},
                   0,
                   "Android Debug Bridge version 1.0.41\n"},
        AnswerCase{"rawBytesOnBothStreams",
                   {{{"devices"},
                     {.exitCode = 3,
                      .stdOut = QByteArray("a\0b\xff\n", 5),
                      .stdErr = QByteArray("\x80\0", 2)}}},
                   {"devices"},
                   3,
                   QByteArray("a\0b\xff\n", 5),
                   QByteArray("\x80\0", 2)},
        AnswerCase{"newestOfTwoMatchingRules",
                   {{{"devices"}, {.exitCode = 1}}, {{"devices"}, {.exitCode = 2}}},
                   {"devices", "-l"},
                   2},
        AnswerCase{"olderRuleWhenTheNewerDoesNotMatch",
                   {{{"devices"}, {.stdOut = "older"}}, {{"install"}, {.stdOut = "newer"}}},
                   {"devices"},
                   0,
                   "older"},
        AnswerCase{"emptyPrefixMatchesEverything", {{{}, {.exitCode = 9}}}, {"anything"}, 9},
        AnswerCase{"ruleLongerThanTheArguments",
                   {{{"-s", "S", "install"}, {.exitCode = 5}}},
                   {"-s", "S"},
                   0},
        AnswerCase{"wholeArgumentsOnly", {{{"devices"}, {.exitCode = 5}}}, {"devices-l"}, 0},
        AnswerCase{"anyArgumentStandsForEverySerial",
                   {{{"-s", FakeAdb::anyArgument, "reboot"}, {.exitCode = 7}}},
                   {"-s", "R58M123", "reboot", "bootloader"},
                   7},
        AnswerCase{"anyArgumentStillNeedsAnArgument",
                   {{{"-s", FakeAdb::anyArgument}, {.exitCode = 7}}},
                   {"-s"},
                   0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FakeAdb, RecordsEveryArgumentAsGivenWithTheProcessId) {
    FakeAdb adb;
    // Each argument is one that a careless record format would damage: an empty one, one with a
    // space, control characters, UTF-8 beyond ASCII, and shell quoting characters. The plain
    // "last" shows that the ones before it did not shift the list.
    const QStringList args{"",         "a b", "\x1e\x1f", QString::fromUtf8("\xc3\xbc\xe2\x9c\x93"),
                           "'\"$x`\\", "last"};
    QProcess process;
    process.start(adb.path(), args);
    ASSERT_TRUE(process.waitForStarted());
    // The id has to be read while the process runs, because QProcess reports 0 once it has ended.
    const qint64 pid = process.processId();
    ASSERT_TRUE(process.waitForFinished());

    const QList<FakeAdb::Invocation> records = adb.invocationRecords();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].args, args);
    EXPECT_EQ(records[0].pid, pid);
}

TEST(FakeAdb, InvocationsAtOnceKeepTheirRecordsWhole) {
    FakeAdb adb;
    std::vector<std::unique_ptr<QProcess>> processes;
    QList<QStringList> started;
#ifdef Q_OS_WIN
    constexpr int length = 30000;  // a Windows command line holds at most 32767 characters
#else
    constexpr int length = 70000;
#endif
    // All processes are started before the first is waited for, so that their writes can overlap.
    // Each has its own letter, from 'a' for index 0 to 'p' for index 15, so text that strayed into
    // another record makes the comparison fail.
    for (int index = 0; index < 16; ++index) {
        // Larger than a pipe's or a page's buffer, so that a split write would show.
        const QStringList args{QString::number(index), QString(length, QChar(u'a' + index))};
        started.append(args);
        // A QProcess can be neither copied nor moved, so the vector holds pointers.
        processes.push_back(std::make_unique<QProcess>());
        processes.back()->start(adb.path(), args);
    }
    for (const auto& process : processes) ASSERT_TRUE(process->waitForFinished());

    QList<QStringList> recorded = adb.invocations();
    // Records come in the order in which the processes got to write, which may differ from the
    // start order. They are sorted by number, since as text "10" would come before "2".
    const auto byIndex = [](const QStringList& a, const QStringList& b) {
        return a[0].toInt() < b[0].toInt();
    };
    std::sort(recorded.begin(), recorded.end(), byIndex);
    EXPECT_EQ(recorded, started);
}

TEST(FakeAdb, AnInvocationUnderWayKeepsTheTableItStartedWith) {
    FakeAdb adb;
    // The delay holds the first answer back long enough for the rule to be replaced in the
    // meantime.
    adb.on({"devices"}, {.stdOut = "first", .delay = 300ms});
    QProcess early;
    early.start(adb.path(), {"devices"});
    // Recorded means started: the table is read before the record is written.
    ASSERT_TRUE(waitUntil([&] { return adb.invocations().size() == 1; }));
    adb.on({"devices"}, {.stdOut = "second"});

    ASSERT_TRUE(early.waitForFinished());
    EXPECT_EQ(early.readAllStandardOutput(), "first");
    EXPECT_EQ(run(adb.path(), {"devices"}).stdOut, "second");
}

TEST(FakeAdb, ADelayComesBeforeTheAnswer) {
    FakeAdb adb;
    adb.on({"devices"}, {.stdOut = "late", .delay = 400ms});
    // The clock starts before the process does, so the time includes starting it. Only the lower
    // bound can therefore be checked.
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(run(adb.path(), {"devices"}).stdOut, "late");
    EXPECT_GE(clock.elapsed(), 400);
}

TEST(FakeAdb, AHangingInvocationEndsWithTheFakeAdb) {
    // The process is declared outside the block so that it outlives the FakeAdb, whose destruction
    // at the closing brace has to end the hanging invocation.
    QProcess process;
    qint64 pid = 0;
    {
        FakeAdb adb;
        adb.on({"reboot"}, {.hang = true});
        process.start(adb.path(), {"reboot"});
        ASSERT_TRUE(process.waitForStarted());
        pid = process.processId();
        ASSERT_TRUE(waitUntil([&] { return adb.invocations().size() == 1; }));
        EXPECT_EQ(adb.invocationRecords()[0].pid, pid);
    }
    // The wait was the invocation's own process: ending it left nothing behind.
    EXPECT_TRUE(process.state() == QProcess::NotRunning || process.waitForFinished(5000));
    EXPECT_FALSE(processExists(pid));
}

// An answer that waits (a hang, or a long delay) goes on only while it may still be taken.
struct WaitCase {
    const char* name;
    FakeAdb::Reply reply;
};

class FakeAdbWait : public ::testing::TestWithParam<WaitCase> {};

// The process that asked ends and leaves it behind, as a program a test ends leaves its adb
// command: the answer ends as well.
TEST_P(FakeAdbWait, EndsWithTheProcessThatAskedForIt) {
    FakeAdb adb;
    adb.on({"reboot"}, GetParam().reply);
    QProcess asking;
#ifdef Q_OS_WIN
    asking.start(QStringLiteral("cmd.exe"), {"/c", QDir::toNativeSeparators(adb.path()), "reboot"});
#else
    // The path is passed as $0, so that spaces in it need no further quoting. The "exit $?" after
    // the command keeps the shell from replacing itself with adb: shell and adb must be two
    // processes, or killing the asking one would kill the answer directly.
    asking.start(QStringLiteral("/bin/sh"), {"-c", "\"$0\" reboot; exit $?", adb.path()});
#endif
    ASSERT_TRUE(waitUntil([&] { return adb.invocations().size() == 1; }));
    // The id comes from the record, because asking.processId() is that of the shell in between.
    const qint64 pid = adb.invocationRecords()[0].pid;
    ProcessGuard leftover;  // should it stay all the same
    leftover.add(pid);
    // Without this check the wait below would also succeed for an answer that had already ended by
    // itself.
    ASSERT_TRUE(processRuns(pid));

    // kill() ends only the shell, which gets no chance to end its child, so the answer has to
    // notice by itself.
    asking.kill();
    EXPECT_TRUE(waitUntil([pid] { return !processRuns(pid); })) << "the answer outlived its parent";
}

// The test that made it has ended and its folder is going: the answer ends as well.
TEST_P(FakeAdbWait, EndsOnceItsTableIsGone) {
    FakeAdb adb;
    adb.on({"reboot"}, GetParam().reply);
    QProcess asking;
    asking.start(adb.path(), {"reboot"});
    ASSERT_TRUE(waitUntil([&] { return adb.invocations().size() == 1; }));
    // Only the table goes: the FakeAdb object and the asking process, here the test itself, both
    // live on, so neither of them can be what ends the answer.
    ASSERT_TRUE(QFile::remove(QDir(adb.folder()).filePath(FakeAdbFiles::tableName)));

    EXPECT_TRUE(waitUntil(&asking, &QProcess::stateChanged, [&] {
        return asking.state() == QProcess::NotRunning;
    })) << "the answer outlived its table";
}

// An hour is far longer than the waits in these tests, so the delayed answer cannot end in time
// just because its delay ran out.
INSTANTIATE_TEST_SUITE_P(FakeAdb, FakeAdbWait,
                         ::testing::Values(WaitCase{"hang", {.hang = true}},
                                           WaitCase{"longDelay", {.delay = std::chrono::hours(1)}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FakeAdb, ACopyOfItsFilesAnswersAndRecordsInItsOwnFolder) {
    FakeAdb adb;
    adb.on({"version"}, {.stdOut = "copied table"});
    QTemporaryDir elsewhere;
    for (const auto& [name, content] : adb.files()) {
        QFile file(elsewhere.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        // The file is closed before it is run, since Linux refuses to execute a file that is open
        // for writing. A newly created file is not executable either, hence the permissions.
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QString copy = elsewhere.filePath(QFileInfo(adb.path()).fileName());

    EXPECT_EQ(run(copy, {"version"}).stdOut, "copied table");
    ASSERT_EQ(FakeAdb::invocationRecordsIn(elsewhere.path()).size(), 1);
    EXPECT_EQ(FakeAdb::invocationRecordsIn(elsewhere.path())[0].args, QStringList{"version"});
    EXPECT_TRUE(adb.invocations().isEmpty());
}

TEST(FakeAdb, InAGivenFolderItIsTheAdbThere) {
    QTemporaryDir root;
    const QString folder = root.filePath("sdk/platform-tools");
    FakeAdb adb(folder);
    // The empty prefix also covers "version", so exit code 4 shows that this rule was used and not
    // the built-in version answer, which exits with 0.
    adb.on({}, {.exitCode = 4});

    EXPECT_EQ(QFileInfo(adb.path()).absolutePath(), QFileInfo(folder).absoluteFilePath());
    EXPECT_EQ(run(adb.path(), {"version"}).exitCode, 4);
    EXPECT_EQ(adb.invocations(), QList<QStringList>{{"version"}});
}

}  // namespace
