/*
 * Checks how AdbRunner starts a child process, collects its output and reports failures. Most
 * tests script a FakeAdb, run a command to its end with waitForTask, and look at the result, the
 * recorded invocations or the log; the others write their own file as adb. An exit code other than
 * zero comes back as data, while time-outs, bad UTF-8 and failed starts are exceptions. A child
 * that timed out is still running, so the tests that cause this must end it themselves.
 */
#include "adb/adb_runner.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "adb/adb_errors.h"
#include "fake_adb.h"
#include "memory_log_sink.h"
#include "process_guard.h"
#include "wait_for.h"

using namespace std::chrono_literals;

namespace {

// Ends a child the runner gave up on and waits until its abandoned process object reaped it
// (a zombie would still answer kill(pid, 0)).
bool terminateAndAwaitReaping(qint64 pid) {
    terminateOwnChild(pid);
    // The wait is needed because the signal and the reaping happen at different times; returning
    // earlier could leave the child behind when the test ends.
    return waitUntil([pid] { return !processExists(pid); });
}

void writeExecutable(const QString& path, const QByteArray& script) {
    QFile file(path);
    // ASSERT_TRUE leaves just this helper on failure, not the calling test, which would then go on
    // without the script.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(script);
    file.close();
    // The owner's execute permission is what allows the script to be started as adb.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace

TEST(AdbRunner, RunsAdbWithTheArgumentsInOrderAndLogsTheCommand) {
    FakeAdb adb;
    CapturedLog log;
    const AdbRunner runner(adb.path());

    waitForTask(runner.run({"devices"}));
    // The argument with a space must reach the child as one argument. The log joins the arguments
    // with plain spaces and no quotes, so its line cannot be split back into them.
    waitForTask(runner.run({"push", "a file.apk", "/data/local/tmp/"}));

    EXPECT_EQ(adb.invocations(),
              (QList<QStringList>{{"devices"}, {"push", "a file.apk", "/data/local/tmp/"}}));
    EXPECT_EQ(log.lines(),
              (QStringList{"ADB: " + adb.path() + " devices",
                           "ADB: " + adb.path() + " push a file.apk /data/local/tmp/"}));
}

TEST(AdbRunner, RunOnDevicePutsTheSerialInFront) {
    FakeAdb adb;
    const AdbRunner runner(adb.path());

    waitForTask(runner.runOnDevice("R58M123", {"shell", "dpm", "list-owners"}));

    EXPECT_EQ(adb.invocations(),
              (QList<QStringList>{{"-s", "R58M123", "shell", "dpm", "list-owners"}}));
}

TEST(AdbRunner, ReturnsANonZeroExitCodeAsDataWithBothTexts) {
    FakeAdb adb;
    // Both streams carry text, which shows that they are kept apart and that a failing exit code
    // discards neither.
    adb.on({"devices"}, {.exitCode = 1, .stdOut = "partial\n", .stdErr = "error: no server\n"});

    const ProcessOutput output = waitForTask(AdbRunner(adb.path()).run({"devices"}));

    EXPECT_EQ(output.exitCode, 1);
    EXPECT_EQ(output.stdOut, "partial\n");
    EXPECT_EQ(output.stdErr, "error: no server\n");
}

TEST(AdbRunner, ChildPrintingNothingGivesTwoEmptyTexts) {
    FakeAdb adb;

    const ProcessOutput output = waitForTask(AdbRunner(adb.path()).run({"start-server"}));

    EXPECT_EQ(output.exitCode, 0);
    EXPECT_TRUE(output.stdOut.isEmpty());
    EXPECT_TRUE(output.stdErr.isEmpty());
}

TEST(AdbRunner, DecodesMultiByteUtf8) {
    FakeAdb adb;
    // The bytes e2 9c 93 are U+2713, c3 a9 is U+00E9 and f0 9f 93 b1 is U+1F4F1, so sequences of
    // two, three and four bytes are covered across both streams.
    adb.on({"devices"}, {.stdOut = "Pixel \xe2\x9c\x93 \xc3\xa9", .stdErr = "\xf0\x9f\x93\xb1"});

    const ProcessOutput output = waitForTask(AdbRunner(adb.path()).run({"devices"}));

    EXPECT_EQ(output.stdOut, QString::fromUtf8("Pixel \u2713 \u00e9"));
    EXPECT_EQ(output.stdErr, QString::fromUtf8("\U0001F4F1"));
}

struct InvalidUtf8Case {
    const char* name;
    FakeAdb::Reply reply;
};

class AdbRunnerInvalidUtf8 : public ::testing::TestWithParam<InvalidUtf8Case> {};

TEST_P(AdbRunnerInvalidUtf8, FailsWithADecodingError) {
    FakeAdb adb;
    adb.on({"devices"}, GetParam().reply);

    try {
        waitForTask(AdbRunner(adb.path()).run({"devices"}));
        FAIL() << "invalid UTF-8 was accepted";
    } catch (const AdbTimeoutException&) {
        // This handler stands before the one for AppError, so a time-out ends up here and cannot
        // pass as the expected decoding error.
        FAIL() << "a decoding error must not look like a time-out";
    } catch (const AppError& error) {
        EXPECT_TRUE(error.text().contains("UTF-8")) << error.text().toStdString();
    }
}

// 0x80 continues a sequence that never began. 0xe9 announces a three-byte sequence but is the last
// byte. e2 9c lacks its third byte, which shows only once the output has ended, so the end of the
// stream has to be checked too.
INSTANTIATE_TEST_SUITE_P(
    Streams, AdbRunnerInvalidUtf8,
    ::testing::Values(InvalidUtf8Case{"StrayContinuationByteInStdout", {.stdOut = "ok \x80 ok"}},
                      InvalidUtf8Case{"Latin1InStderr", {.stdErr = "caf\xe9"}},
                      InvalidUtf8Case{"TruncatedSequenceAtTheEnd", {.stdOut = "abc\xe2\x9c"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AdbRunner, TimeOutRaisesWithTruncatedSecondsAndLeavesTheChildRunning) {
    FakeAdb adb;
    adb.on({"-s", "S1", "reboot"}, {.hang = true});
    const AdbRunner runner(adb.path());

    try {
        // A limit that is not a whole number of seconds separates the two forms: the text cuts
        // 1500 ms down to 1s, while timeout() keeps the exact value.
        waitForTask(runner.runOnDevice("S1", {"reboot"}, 1500ms));
        FAIL() << "no time-out";
    } catch (const AdbTimeoutException& error) {
        EXPECT_EQ(error.text(), "ADB command timed out after 1s: -s S1 reboot");
        EXPECT_EQ(error.args(), (QStringList{"-s", "S1", "reboot"}));
        EXPECT_EQ(error.timeout(), 1500ms);
    }

    const auto records = adb.invocationRecords();
    ASSERT_EQ(records.size(), 1);
    // Giving up ends the wait, not the child: a reboot command that was slow to answer may still
    // do its work.
    EXPECT_TRUE(processExists(records[0].pid)) << "the child was stopped";
    // The hanging child would outlive the test, so it is ended here, after the check that it was
    // alive.
    EXPECT_TRUE(terminateAndAwaitReaping(records[0].pid));
}

TEST(AdbRunner, WithoutALimitGivesUpAfterThirtySeconds) {
    FakeAdb adb;
    adb.on({"devices"}, {.hang = true});

    try {
        // No limit is passed, so the runner's default applies and this test really takes about
        // thirty seconds.
        waitForTask(AdbRunner(adb.path()).run({"devices"}));
        FAIL() << "no time-out";
    } catch (const AdbTimeoutException& error) {
        EXPECT_EQ(error.text(), "ADB command timed out after 30s: devices");
        EXPECT_EQ(error.timeout(), 30s);
    }
    const auto records = adb.invocationRecords();
    ASSERT_EQ(records.size(), 1);
    EXPECT_TRUE(terminateAndAwaitReaping(records[0].pid));
}

TEST(AdbRunner, CompletesWhenTheChildExitsEvenIfItsOwnChildKeepsThePipesOpen) {
    // What `adb devices` does when it starts the server: the server may inherit our pipes.
    QTemporaryDir dir;
    const QString adbPath = dir.filePath("adb");
    // The background sleep inherits the script's output and plays the server, holding the pipe
    // open for 5 s after the script exits. Its process id goes into server.pid beside the script,
    // where the guard can find it.
    writeExecutable(adbPath,
                    "#!/bin/sh\n"
                    "sleep 5 &\n"
                    "echo $! > \"$(dirname \"$0\")/server.pid\"\n"
                    "echo 'List of devices attached'\n"
                    "exit 0\n");

    // Declared after the folder, so it is destroyed first, while server.pid still exists.
    ProcessGuard server;
    server.addPidFile(dir.filePath("server.pid"));

    // The limit of 3 s is shorter than the 5 s sleep, so a runner that waited for the pipes to
    // close would time out here instead of returning the listing.
    const ProcessOutput output = waitForTask(AdbRunner(adbPath).run({"devices"}, 3s));

    EXPECT_EQ(output.stdOut, "List of devices attached\n");
}

TEST(AdbRunner, ChildSeesItsStandardInputClosed) {
    FakeAdb adb;
    adb.on({"devices"}, {.stdOut = "List of devices attached\n", .readsInput = true});

    // An input left open would keep the child reading until the limit.
    const ProcessOutput output = waitForTask(AdbRunner(adb.path()).run({"devices"}, 5s));

    EXPECT_EQ(output.stdOut, "List of devices attached\n");
}

struct StartFailureCase {
    const char* name;
    QByteArray content;  // empty: no file at all
};

class AdbRunnerStartFailure : public ::testing::TestWithParam<StartFailureCase> {};

// Covers an adb that cannot be started at all. The error must arrive as an AppError with some
// text, which is not compared in full because it comes from the platform.
TEST_P(AdbRunnerStartFailure, RaisesThePlatformErrorAfterOnlyTheCommandLine) {
    QTemporaryDir dir;
    const QString adbPath = dir.filePath("adb");
    // With empty content no file is written, so adbPath names nothing.
    if (!GetParam().content.isEmpty()) {
        QFile file(adbPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(GetParam().content);  // not executable
    }
    CapturedLog log;

    try {
        waitForTask(AdbRunner(adbPath).run({"devices"}, 5s));
        FAIL() << "the run did not fail";
    } catch (const AdbTimeoutException&) {
        FAIL() << "a start failure must not look like a time-out";
    } catch (const AppError& error) {
        EXPECT_FALSE(error.text().isEmpty());
    }
    // The command is logged before the start is attempted, and the failure itself adds no line:
    // reporting it is left to whoever catches the exception.
    EXPECT_EQ(log.lines(), QStringList{"ADB: " + adbPath + " devices"});
}

INSTANTIATE_TEST_SUITE_P(Causes, AdbRunnerStartFailure,
                         ::testing::Values(StartFailureCase{"FileVanished", {}},
                                           StartFailureCase{"NotExecutable", "#!/bin/sh\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TimeoutTextCase {
    const char* name;
    std::chrono::milliseconds limit;
    QStringList args;
    const char* text;
};

class AdbTimeoutText : public ::testing::TestWithParam<TimeoutTextCase> {};

TEST_P(AdbTimeoutText, ReportsTheLimitInWholeSecondsAndTheArguments) {
    // Builds the exception directly, so limits as long as 120 s can be tested without waiting.
    EXPECT_EQ(AdbTimeoutException(GetParam().args, GetParam().limit).text(), GetParam().text);
}

// Seconds are cut off, not rounded: 1999 ms reads as 1s and 999 ms as 0s.
INSTANTIATE_TEST_SUITE_P(
    Limits, AdbTimeoutText,
    ::testing::Values(
        TimeoutTextCase{"Install",
                        120s,
                        {"-s", "S", "install", "-r", "/tmp/a.apk"},
                        "ADB command timed out after 120s: -s S install -r /tmp/a.apk"},
        TimeoutTextCase{
            "FractionTruncated", 1999ms, {"devices"}, "ADB command timed out after 1s: devices"},
        TimeoutTextCase{"BelowOneSecond",
                        999ms,
                        {"kill-server"},
                        "ADB command timed out after 0s: kill-server"}),
    [](const auto& info) { return std::string(info.param.name); });

// The wording is compared character by character, so a change to a text has to be made here as
// well.
TEST(AdbErrors, FixedTexts) {
    EXPECT_EQ(AdbNotFoundException().text(),
              "ADB not found. Install Android SDK platform-tools or use the download button to "
              "get ADB automatically.");
    EXPECT_EQ(AdbUnavailableException("ADB not found in PATH").text(), "ADB not found in PATH");
    // Code that catches a plain std::exception sees just what(), so it must give the same words as
    // text().
    EXPECT_STREQ(AdbUnavailableException("ADB not found in PATH").what(), "ADB not found in PATH");
}
