/*
 * Checks the order in which AdbBinaryManager looks for ADB, which copies it accepts and what it
 * remembers. The Windows tests run on a scripted platform whose files, variables and program
 * results are plain data; the Linux tests use a real temporary folder with fake adb programs in
 * it. A test describes the machine, waits for a search to end, and compares the existence checks
 * and program runs that FakePlatform recorded with the expected lists. Those records grow from one
 * search to the next, so a test that searches twice either clears them or expects the entries of
 * both.
 */
#include "adb/adb_binary_manager.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <list>

#include "core/app_error.h"
#include "fake_adb.h"
#include "fake_platform.h"
#include "memory_log_sink.h"
#include "wait_for.h"

namespace {

// The fixture leaves exePath as FakePlatform starts with it, so this path must agree with that
// default.
const QString bundled = R"(C:\Program Files\Zentrova\platform-tools\adb.exe)";
// On drive D: while the user profile is on C:, so the LOCALAPPDATA and USERPROFILE candidates are
// different strings and their order can be told apart in the records.
const QString localAppData = R"(D:\Local\Android\Sdk\platform-tools\adb.exe)";
const QString programFiles = R"(C:\Program Files\Android\android-sdk\platform-tools\adb.exe)";
const QString userProfile = R"(C:\Users\tech\AppData\Local\Android\Sdk\platform-tools\adb.exe)";
// Has forward slashes because it extends the support folder as given; the records are compared as
// exact strings, so the separators matter.
const QString downloaded =
    "C:/Users/tech/AppData/Roaming/Zentrova/ZENTROVA MDM/platform-tools/adb.exe";
// Matches none of the fixed locations, so a search can reach it only through the output of
// `where`.
const QString onPath = R"(C:\Tools\adb.exe)";

// A Windows machine as the locator sees it: which files exist, what `version` exits with per
// path (0 unless set), and what `where adb` prints.
class WindowsLocator : public ::testing::Test {
protected:
    WindowsLocator() {
        // The members, the manager among them, exist before this body runs, so the manager works
        // with settings made after its construction. Tests rely on the same when they change the
        // platform later.
        platform.os = OperatingSystem::windows;
        platform.environment = {{"LOCALAPPDATA", R"(D:\Local)"},
                                {"PROGRAMFILES", R"(C:\Program Files)"},
                                {"USERPROFILE", R"(C:\Users\tech)"}};
        platform.support = "C:/Users/tech/AppData/Roaming/Zentrova/ZENTROVA MDM";
        // Answers each program start from the fixture's fields as they are at that moment, so a
        // test can set them at any time before searching. The unstartable check comes first, which
        // lets `where` itself be made to fail. Whatever is not `where` has to be a version check,
        // and other arguments fail the test.
        platform.programs = [this](const QString& program, const QStringList& args) {
            if (unstartable.contains(program)) throw AppError("The system cannot find the file");
            if (program == "where") return where;
            EXPECT_EQ(args, QStringList{"version"});
            return ProgramOutput{.exitCode = versionExitCodes.value(program, 0),
                                 .stdOut = "Android Debug Bridge"};
        };
    }

    std::optional<QString> find() { return waitForTask(manager.findAdb()); }
    // Builds one entry of programRuns: the program, then its single argument.
    static QStringList run(const QString& program, const QString& arg) { return {program, arg}; }

    FakePlatform platform;
    AdbBinaryManager manager{platform};
    // Exit code 1 with no output is a miss, so a test that leaves this alone has no ADB on the
    // search path.
    ProgramOutput where{1, ""};
    QMap<QString, int> versionExitCodes;
    QSet<QString> unstartable;
    CapturedLog log;
};

}  // namespace

TEST_F(WindowsLocator, NothingUsableTriesEveryCandidateInOrderAndCachesNothing) {
    EXPECT_EQ(find(), std::nullopt);
    EXPECT_EQ(platform.existenceChecks,
              (QStringList{bundled, localAppData, programFiles, userProfile, downloaded}));
    // No candidate exists, so no version check is started and the search path lookup is the sole
    // program run. It leaves no trace in existenceChecks, which is why its place in the order is
    // tested through programRuns in the cases below.
    EXPECT_EQ(platform.programRuns, QList<QStringList>{run("where", "adb")});
    EXPECT_TRUE(log.lines().isEmpty());

    // A remembered miss would leave a single `where` entry; the second one shows that the search
    // really ran again, so an ADB installed in the meantime can be found.
    EXPECT_EQ(find(), std::nullopt);
    EXPECT_EQ(platform.programRuns, (QList<QStringList>{run("where", "adb"), run("where", "adb")}));
}

struct CandidateCase {
    const char* name;
    QString file;                     // the one usable ADB on the machine
    bool onSearchPath;                // `where` names it
    QList<QStringList> expectedRuns;  // program runs until it is found
};

class WindowsCandidate : public WindowsLocator,
                         public ::testing::WithParamInterface<CandidateCase> {};

// Searches twice with a single usable copy. The first search must run the expected programs and no
// others; the second must settle for one existence check of the path found.
TEST_P(WindowsCandidate, IsFoundAfterTheEarlierCandidatesAndCached) {
    platform.files = {GetParam().file};
    // The line ending must be stripped before the path is used, or the comparison with the plain
    // file name would fail.
    if (GetParam().onSearchPath) where = {0, GetParam().file + "\r\n"};

    EXPECT_EQ(find(), GetParam().file);
    EXPECT_EQ(platform.programRuns, GetParam().expectedRuns);

    // The existence record is cleared but programRuns is kept, so comparing it with the same list
    // again proves that the second search started nothing.
    platform.existenceChecks.clear();
    EXPECT_EQ(find(), GetParam().file);
    EXPECT_EQ(platform.existenceChecks, QStringList{GetParam().file});
    EXPECT_EQ(platform.programRuns, GetParam().expectedRuns) << "the cached path was run again";
}

// The lists show where the search path lookup stands: the bundled copy is accepted before `where`
// runs, while the SDK folders and the downloaded copy come after it. Candidates whose file is
// absent are passed over without a version check, so LocalAppData, for example, expects just
// `where adb` and its own `version`.
INSTANTIATE_TEST_SUITE_P(
    SearchOrder, WindowsCandidate,
    ::testing::Values(
        CandidateCase{"Bundled", bundled, false, {{bundled, "version"}}},
        CandidateCase{"SearchPath", onPath, true, {{"where", "adb"}, {onPath, "version"}}},
        CandidateCase{
            "LocalAppData", localAppData, false, {{"where", "adb"}, {localAppData, "version"}}},
        CandidateCase{
            "ProgramFiles", programFiles, false, {{"where", "adb"}, {programFiles, "version"}}},
        CandidateCase{
            "UserProfile", userProfile, false, {{"where", "adb"}, {userProfile, "version"}}},
        CandidateCase{
            "Downloaded", downloaded, false, {{"where", "adb"}, {downloaded, "version"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowsLocator, BundledCopyIsLoggedAndNothingElseIsLookedAt) {
    // The second copy is usable too, so a search that went on after the first hit would show up in
    // the existence checks.
    platform.files = {bundled, localAppData};

    EXPECT_EQ(find(), bundled);
    EXPECT_EQ(platform.existenceChecks, QStringList{bundled});
    EXPECT_EQ(log.lines(), QStringList{"AdbBinaryManager: found bundled ADB at " + bundled});
}

TEST_F(WindowsLocator, BundledPathIsFormedWithBackslashesFromAForwardSlashExecutablePath) {
    platform.exePath = "C:/Apps/Zentrova/zentrova_connect.exe";
    const QString expected = R"(C:\Apps\Zentrova\platform-tools\adb.exe)";
    platform.files = {expected};

    EXPECT_EQ(find(), expected);
}

TEST_F(WindowsLocator, DeletedCacheRestartsTheSearchFromTheBundledCopyInTheSameCall) {
    platform.files = {localAppData};
    ASSERT_EQ(find(), localAppData);
    // Replacing the list deletes the remembered copy and puts another one further down the order.
    platform.files = {programFiles};
    platform.existenceChecks.clear();
    platform.programRuns.clear();

    EXPECT_EQ(find(), programFiles);
    // localAppData appears twice: first as the remembered path, which is gone, then in its regular
    // turn after the bundled copy. The search ends at programFiles, so userProfile is not reached.
    EXPECT_EQ(platform.existenceChecks,
              (QStringList{localAppData, bundled, localAppData, programFiles}));
    EXPECT_EQ(platform.programRuns,
              (QList<QStringList>{run("where", "adb"), run(programFiles, "version")}));
    // The new find must have replaced the stale path; otherwise localAppData would be checked
    // first again.
    platform.existenceChecks.clear();
    EXPECT_EQ(find(), programFiles);
    EXPECT_EQ(platform.existenceChecks, QStringList{programFiles});
}

TEST_F(WindowsLocator, UnsetVariablesLeavePathsFromTheDriveRoot) {
    // An unset variable counts as empty text, so LOCALAPPDATA plus
    // \Android\Sdk\platform-tools\adb.exe becomes a path that starts at the root of the current
    // drive. The candidate is still tried, not skipped.
    platform.environment.clear();
    const QString rootSdk = R"(\Android\Sdk\platform-tools\adb.exe)";
    platform.files = {rootSdk};

    EXPECT_EQ(find(), rootSdk);
    EXPECT_EQ(platform.existenceChecks, (QStringList{bundled, rootSdk}));
}

TEST_F(WindowsLocator, OnlyTheFirstLineOfTheSearchResultIsTried) {
    const QString second = R"(C:\Other\adb.exe)";
    where = {0, "  " + onPath + "\r\n" + second + "\r\n"};
    // The first line, freed of its leading spaces and line ending, is run and rejected. The second
    // path must then be absent from the runs: the search moves on to the SDK folders. Neither path
    // is in platform.files, so a path named by `where` is run without being listed there.
    versionExitCodes[onPath] = 1;
    platform.files = {userProfile};

    EXPECT_EQ(find(), userProfile);
    EXPECT_EQ(platform.programRuns, (QList<QStringList>{run("where", "adb"), run(onPath, "version"),
                                                        run(userProfile, "version")}));
}

TEST_F(WindowsLocator, EmptySearchResultIsAMissWithoutValidation) {
    where = {0, "\r\n"};

    // Calls the search path step by itself, so no later candidate can blur the result. Exit code 0
    // with a blank line must not lead to running an empty program name.
    EXPECT_EQ(waitForTask(manager._findInPath()), std::nullopt);
    EXPECT_EQ(platform.programRuns, QList<QStringList>{run("where", "adb")});
}

TEST_F(WindowsLocator, CopyAnsweringVersionWithExitCodeOneIsRejectedAndTheSearchGoesOn) {
    platform.files = {bundled, localAppData, programFiles};
    versionExitCodes[bundled] = 1;
    versionExitCodes[localAppData] = 1;

    EXPECT_EQ(find(), programFiles);
    // A rejection by exit code is not logged, and neither is a hit outside the bundled folder.
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(WindowsLocator, ProgramsThatCannotStartAreLoggedAsMisses) {
    platform.files = {localAppData, programFiles};
    // A failed start arrives as an exception, not an exit code. It must be caught at each step, or
    // the first one would end the whole search before programFiles.
    unstartable = {"where", localAppData};

    EXPECT_EQ(find(), programFiles);
    EXPECT_EQ(log.lines(),
              (QStringList{"AdbBinaryManager: _findInPath failed: The system cannot find the file",
                           "AdbBinaryManager: validateAdb failed for " + localAppData +
                               ": The system cannot find the file"}));
}

// Each probe has a limit, so that one that hangs is a miss (the platform ends it with an error,
// logged as above) and the search goes on.
TEST_F(WindowsLocator, TheSearchAndEveryVersionCheckHaveATimeLimit) {
    where = {0, onPath + "\r\n"};
    platform.files = {localAppData, programFiles};
    versionExitCodes = {{onPath, 1}, {localAppData, 1}};

    EXPECT_EQ(find(), programFiles);
    // Four probes run: `where`, then `version` for onPath, localAppData and programFiles. The
    // count makes sure the loop below covers both kinds.
    ASSERT_EQ(platform.programLimits.size(), 4);
    for (const std::chrono::milliseconds limit : platform.programLimits) {
        EXPECT_GT(limit, std::chrono::milliseconds(0));
        EXPECT_LE(limit, std::chrono::milliseconds(30'000));
    }
}

TEST_F(WindowsLocator, MissingSupportFolderSkipsTheDownloadedCopySilently) {
    // Without a support folder there is no downloaded path to form, so the list of checks is one
    // shorter than in the full search.
    platform.support.reset();

    EXPECT_EQ(find(), std::nullopt);
    EXPECT_EQ(platform.existenceChecks,
              (QStringList{bundled, localAppData, programFiles, userProfile}));
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(WindowsLocator, RememberedPathIsReturnedAfterOneExistenceTest) {
    platform.files = {downloaded};
    // Fills the cache without a search, so the single check and the lack of program runs below
    // come from the remembered path alone.
    manager.rememberPath(downloaded);

    EXPECT_EQ(find(), downloaded);
    EXPECT_EQ(platform.existenceChecks, QStringList{downloaded});
    EXPECT_TRUE(platform.programRuns.isEmpty());
}

namespace {

// A Linux machine on the real file system: every candidate location is a folder of its own under
// one temporary folder, and `which` searches only a private bin folder.
class LinuxLocator : public ::testing::Test {
protected:
    // PATH is saved in the initializer list, before the body replaces it for the whole process;
    // the destructor puts it back for later tests.
    LinuxLocator() : m_savedPath(qgetenv("PATH")) {
        platform.os = OperatingSystem::linux;
        platform.useRealFileSystem = true;
        platform.exePath = path("app/zentrova_connect");
        platform.support = path("support");
        QDir().mkpath(path("bin"));
        // PATH is about to shrink to this one folder, so `which` has to be reachable from inside
        // it.
        QFile::link("/usr/bin/which", path("bin/which"));
        qputenv("PATH", path("bin").toLocal8Bit());
    }
    ~LinuxLocator() override { qputenv("PATH", m_savedPath); }

    QString path(const QString& relative) const { return m_root.filePath(relative); }

    // A fake adb at `relative` (a path ending in adb) answering `version` with the exit code.
    QString adbAt(const QString& relative, int versionExitCode) {
        // FakeAdb receives just the folder and picks the file name itself, which the check below
        // compares with the requested path. The list keeps earlier fakes in place as more are
        // added.
        FakeAdb& adb = m_adbs.emplace_back(QFileInfo(path(relative)).path());
        adb.on({}, {.exitCode = versionExitCode});
        EXPECT_EQ(adb.path(), path(relative));
        return adb.path();
    }

    FakePlatform platform;
    AdbBinaryManager manager{platform};

private:
    QTemporaryDir m_root;
    std::list<FakeAdb> m_adbs;  // in m_root, so they end first
    QByteArray m_savedPath;
};

}  // namespace

TEST_F(LinuxLocator, TriesOwnCopySearchPathAndSdkFoldersInOrder) {
    platform.environment = {{"HOME", path("home")},
                            {"ANDROID_HOME", path("android-home")},
                            {"ANDROID_SDK_ROOT", path("sdk-root")}};
    // Each copy ahead of ANDROID_SDK_ROOT answers 1, so the search has to pass through all of
    // them. The downloaded copy would answer 0 but comes later, so it must not appear in the runs.
    const QString own = adbAt("app/platform-tools/adb", 1);
    const QString onPath = adbAt("bin/adb", 1);
    const QString homeSdk = adbAt("home/Android/Sdk/platform-tools/adb", 1);
    const QString androidHome = adbAt("android-home/platform-tools/adb", 1);
    const QString sdkRoot = adbAt("sdk-root/platform-tools/adb", 0);
    adbAt("support/platform-tools/adb", 0);

    EXPECT_EQ(waitForTask(manager.findAdb()), sdkRoot);
    EXPECT_EQ(platform.programRuns, (QList<QStringList>{{own, "version"},
                                                        {"which", "adb"},
                                                        {onPath, "version"},
                                                        {homeSdk, "version"},
                                                        {androidHome, "version"},
                                                        {sdkRoot, "version"}}));
}

TEST_F(LinuxLocator, SkipsUnsetVariablesThenTriesDebiansSdkBeforeTheDownloadedCopy) {
    const QString debian = "/usr/lib/android-sdk/platform-tools/adb";
    const QString download = adbAt("support/platform-tools/adb", 0);

    const auto found = waitForTask(manager.findAdb());

    // HOME, ANDROID_HOME and ANDROID_SDK_ROOT are not set here. Unlike on Windows, their
    // candidates are left out altogether, so the fixed system folder directly follows the
    // program's own copy.
    const QStringList expectedChecks{path("app/platform-tools/adb"), debian};
    ASSERT_GE(platform.existenceChecks.size(), 2);
    EXPECT_EQ(platform.existenceChecks.mid(0, 2), expectedChecks);
    // Debian's package may be installed on the machine running the tests; it then wins.
    if (found == debian) {
        EXPECT_EQ(platform.existenceChecks, expectedChecks);
    } else {
        EXPECT_EQ(found, download);
        EXPECT_EQ(platform.existenceChecks, expectedChecks + QStringList{download});
    }
}

TEST_F(LinuxLocator, FindsTheCopyOnTheSearchPath) {
    const QString onPath = adbAt("bin/adb", 0);

    EXPECT_EQ(waitForTask(manager.findAdb()), onPath);
}
