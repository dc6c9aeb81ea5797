/*
 * Runs the downloader, the archive extractor and the manager above them against a local HTTPS
 * server and real temporary folders. A download test sets server.response, calls download(), and
 * then looks at the returned path, the requested paths, the files on disk and the captured log.
 * The extractor is also driven directly, with prepared archives and with damaged ones made on the
 * spot. The rule behind most cases is that a failed download yields no path, logs one line and
 * leaves no archive behind.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>

#include "adb/adb_binary_manager.h"
#include "adb/archive_extractor.h"
#include "adb/https_platform_tools_downloader.h"
#include "core/app_error.h"
#include "fake_adb.h"
#include "fake_platform.h"
#include "https_test_server.h"
#include "memory_log_sink.h"
#include "wait_for.h"
#include "zip_builder.h"

namespace {

// Starts the log line of a failure inside the download or the unpacking, with the error's text
// after it. An HTTP status has a line of its own without this start.
const QString failedPrefix = QStringLiteral("AdbBinaryManager: downloadAndExtract failed: ");

struct ProgressCall {
    qint64 received;
    // -1 when the server announced no length.
    qint64 total;
};

// A missing file and an empty one give the same result, so tests for absence use QFile::exists()
// instead.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file and folder below `root`, relative to it.
QStringList treeOf(const QString& root) {
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) entries.append(QDir(root).relativeFilePath(it.next()));
    // The iterator promises no order, and the lists are compared as a whole. Hidden entries are
    // included so that a leftover temporary file with a leading dot shows up too.
    entries.sort();
    return entries;
}

// Bytes that deflate cannot shrink, so that the archive has a real size.
QByteArray noise(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    // A fixed start value makes the bytes the same in each run. The state wraps at 32 bits: the
    // first step gives 87628868, whose top byte is 5. The top byte is taken because the low bits
    // of such a generator repeat after few steps.
    quint32 state = 12345;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

// The members are public because the arrange functions of FailureCase are free lambdas that reach
// into the fixture. The server is built before SetUp() runs, so without openssl it exists with
// empty certificates, and SetUp() then skips the test before anything connects to it.
class DownloadTest : public ::testing::Test {
public:
    void SetUp() override {
        if (!TestCertificates::shared().isValid()) {
            GTEST_SKIP() << "the openssl command is needed to make the test certificates";
        }
        // The support folder sits one level down, so that escapes are visible in root.
        ASSERT_TRUE(QDir(root.path()).mkdir("support"));
        supportFolder = root.filePath("support");
        // Fixed, so that the archive name and the path of adb do not follow the machine the tests
        // run on.
        platform.os = OperatingSystem::linux;
        platform.useRealFileSystem = true;
        platform.support = supportFolder;
        // Replaces the list of authorities instead of adding to it: the test authority is the one
        // that counts for these downloads.
        trusting.setCaCertificates({TestCertificates::shared().authority});
    }

    // Each call makes a new downloader, while `progress`, `log` and the server's requested paths
    // go on growing over several calls in one test.
    std::optional<QString> download(QSslConfiguration tls) {
        HttpsPlatformToolsDownloader downloader(platform, server.baseLocation(), std::move(tls));
        return waitForTask(downloader.downloadAndExtract([this](qint64 received, qint64 total) {
            progress.append({received, total});
        }));
    }
    std::optional<QString> download() { return download(trusting); }

    QString archivePath() const { return supportFolder + "/platform-tools.zip"; }
    // The path for Linux, the system set in SetUp(); for Windows the file name would end in .exe.
    QString adbPath() const { return supportFolder + "/platform-tools/adb"; }

    QTemporaryDir root;
    QString supportFolder;
    FakePlatform platform;
    QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
    HttpsTestServer server{TestCertificates::shared().server, TestCertificates::shared().serverKey};
    QList<ProgressCall> progress;
    CapturedLog log;
};

}  // namespace

TEST_F(DownloadTest, UnpacksTheArchiveForTheSystemIntoTheSupportFolder) {
    server.response.body = makePlatformToolsZip();
    const auto path = download();

    ASSERT_EQ(path, adbPath());
    EXPECT_EQ(server.requestedPaths, QStringList{"/repository/platform-tools-latest-linux.zip"});
    EXPECT_EQ(readFile(supportFolder + "/platform-tools/NOTICE.txt"), "notice first");
    EXPECT_FALSE(QFile::exists(archivePath()));
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
    // The unix mode from the archive keeps adb executable.
    EXPECT_TRUE(QFile::permissions(adbPath()) & QFileDevice::ExeOwner);
    // Running the unpacked file shows more than its permission bits do: execute() gives a negative
    // value when a program cannot be started.
    EXPECT_EQ(QProcess::execute(adbPath(), {"version"}), 0);
}

TEST_F(DownloadTest, ArchiveNameFollowsTheOperatingSystem) {
    const std::pair<OperatingSystem, QString> cases[] = {
        {OperatingSystem::windows, "/repository/platform-tools-latest-windows.zip"},
        {OperatingSystem::macos, "/repository/platform-tools-latest-darwin.zip"},
        {OperatingSystem::linux, "/repository/platform-tools-latest-linux.zip"},
    };
    // One body serves all three systems. The downloader derives the returned path from the system
    // and does not check that the archive held that file: for macOS and Linux the expected path
    // ends in adb although the archive has adb.exe alone. That check comes with the manager.
    server.response.body = makeZip({{"platform-tools/adb.exe", "MZ", std::nullopt}});
    for (const auto& [os, requested] : cases) {
        platform.os = os;
        const QString executable = os == OperatingSystem::windows ? "adb.exe" : "adb";
        EXPECT_EQ(download(), supportFolder + "/platform-tools/" + executable);
        EXPECT_EQ(server.requestedPaths.last(), requested);
    }
}

struct LengthCase {
    const char* name;
    bool announceLength;
};

class DownloadProgress : public DownloadTest, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(DownloadProgress, ReportsEveryChunkWithTheRunningTotal) {
    // The noise does not shrink, so the archive stays above 600000 bytes and the running total has
    // some way to go.
    server.response.body =
        makePlatformToolsZip("big", {{"platform-tools/lib.so", noise(600000), 0644u}});
    server.response.announceLength = GetParam().announceLength;
    const qint64 size = server.response.body.size();
    // Without a Content-Length the total is unknown and has to be reported as -1 in each call, the
    // last one included.
    const qint64 expectedTotal = GetParam().announceLength ? size : -1;

    ASSERT_EQ(download(), adbPath());

    ASSERT_FALSE(progress.isEmpty());
    qint64 previous = 0;
    for (const ProgressCall& call : progress) {
        // Strictly greater, starting from 0: a call that brings no new bytes would fail here.
        EXPECT_GT(call.received, previous);
        EXPECT_EQ(call.total, expectedTotal);
        previous = call.received;
    }
    EXPECT_EQ(progress.last().received, size);
    EXPECT_EQ(readFile(supportFolder + "/platform-tools/lib.so").size(), 600000);
}

INSTANTIATE_TEST_SUITE_P(Download, DownloadProgress,
                         ::testing::Values(LengthCase{"announcedLength", true},
                                           LengthCase{"noLength", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
    const char* name;
    // Runs after SetUp() and before the download, and may change both the server's answer and the
    // folders.
    std::function<void(DownloadTest&, HttpsTestServer&)> arrange;
    // True makes the client use the default TLS configuration, which does not know the test
    // authority.
    bool untrustedServer;
    QString expectedLine;  // a line ending with ':' names only the start of the line
};

class DownloadFailure : public DownloadTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DownloadFailure, YieldsNothingLogsTheReasonAndLeavesNoArchive) {
    GetParam().arrange(*this, server);
    const auto path =
        download(GetParam().untrustedServer ? QSslConfiguration::defaultConfiguration() : trusting);

    EXPECT_FALSE(path);
    EXPECT_FALSE(QFile::exists(archivePath()));
    // One line and no more: a failure must not be logged again on its way up.
    ASSERT_EQ(log.lines().size(), 1) << log.lines().join('\n').toStdString();
    const QString& expected = GetParam().expectedLine;
    // Error texts from the network or archive libraries can differ between systems, so for those
    // only the start is compared. "Download failed: 404" does not end in a colon and a space and
    // has to match whole.
    if (expected.endsWith(": ")) {
        EXPECT_TRUE(log.lines().first().startsWith(expected)) << log.lines().first().toStdString();
    } else {
        EXPECT_EQ(log.lines().first(), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Download, DownloadFailure,
    ::testing::Values(
        FailureCase{"notFound",
                    [](DownloadTest&, HttpsTestServer& server) {
                        server.response.status = 404;
                        // The error page has a body as well, which must not be kept as an archive.
                        server.response.body = "no such file";
                    },
                    false, "AdbBinaryManager: Download failed: 404"},
        FailureCase{
            "connectionCutMidBody",
            [](DownloadTest&, HttpsTestServer& server) {
                // The archive is larger than 200000 bytes and its full length is announced, but
                // the connection closes after 100000. The client has to treat the missing rest as
                // an error and not try to unpack what it has.
                server.response.body = makePlatformToolsZip("cut", {{"big", noise(200000)}});
                server.response.cutAfter = 100000;
            },
            false, failedPrefix},
        FailureCase{"bodyIsNotAZip",
                    [](DownloadTest&, HttpsTestServer& server) {
                        // The transfer itself succeeds with status 200, so the error arises when
                        // the saved file is opened as an archive, and the file has to be removed
                        // afterwards.
                        server.response.body = "<html>maintenance</html>";
                    },
                    false, failedPrefix},
        FailureCase{"emptyBody",
                    [](DownloadTest&, HttpsTestServer& server) { server.response.body = ""; },
                    false, failedPrefix},
        FailureCase{"untrustedCertificate",
                    [](DownloadTest&, HttpsTestServer& server) {
                        // The body is a good archive, which leaves the certificate as the one
                        // reason to fail.
                        server.response.body = makePlatformToolsZip();
                    },
                    true, failedPrefix},
        FailureCase{"unwritableTarget",
                    [](DownloadTest& test, HttpsTestServer& server) {
                        server.response.body = makePlatformToolsZip();
                        // A file where the folder has to go.
                        QFile blocker(test.supportFolder + "/platform-tools");
                        blocker.open(QIODevice::WriteOnly);
                    },
                    false, failedPrefix}),
    [](const auto& info) { return std::string(info.param.name); });

// The handshake breaks off before any HTTP is sent, so the server records no path. The support
// folder stays empty, which also rules out an archive file opened too early.
TEST_F(DownloadTest, UntrustedServerGetsNoRequestAndNothingIsWritten) {
    server.response.body = makePlatformToolsZip();
    EXPECT_FALSE(download(QSslConfiguration::defaultConfiguration()));
    EXPECT_TRUE(server.requestedPaths.isEmpty());
    EXPECT_TRUE(treeOf(supportFolder).isEmpty()) << treeOf(supportFolder).join(' ').toStdString();
}

TEST_F(DownloadTest, PlainHttpLocationIsRefusedWithoutARequest) {
    server.response.body = makePlatformToolsZip();
    // The location has the same host and port as in the other tests; the scheme alone differs.
    HttpsPlatformToolsDownloader downloader(platform, server.baseLocation("http"), trusting);
    EXPECT_FALSE(waitForTask(downloader.downloadAndExtract([](qint64, qint64) {})));
    EXPECT_TRUE(server.requestedPaths.isEmpty());
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().startsWith(failedPrefix));
}

// An exception from the caller's own callback is handled like a network error: it ends the
// transfer, its text goes into the log line, and the caller gets an empty result instead of the
// exception.
TEST_F(DownloadTest, FailingProgressCallbackEndsTheDownload) {
    server.response.body = makePlatformToolsZip();
    HttpsPlatformToolsDownloader downloader(platform, server.baseLocation(), trusting);
    const auto path = waitForTask(
        downloader.downloadAndExtract([](qint64, qint64) { throw AppError("panel gone"); }));
    EXPECT_FALSE(path);
    EXPECT_FALSE(QFile::exists(archivePath()));
    EXPECT_EQ(log.lines(), QStringList{failedPrefix + "panel gone"});
}

// Unlike the failures above, this one reaches the caller as an exception. It is found before the
// first request, so nothing has been transferred when it is raised.
TEST_F(DownloadTest, MissingSupportFolderIsRaisedToTheCaller) {
    platform.support.reset();
    HttpsPlatformToolsDownloader downloader(platform, server.baseLocation(), trusting);
    try {
        waitForTask(downloader.downloadAndExtract([](qint64, qint64) {}));
        ADD_FAILURE() << "no error raised";
    } catch (const AppError& error) {
        EXPECT_EQ(error.text(), "No support folder");
    }
    EXPECT_TRUE(server.requestedPaths.isEmpty());
}

// Unpacking goes over the existing folder file by file and does not swap the folder as a whole.
// Files in both archives take the new content, and a file that only the first one had stays.
TEST_F(DownloadTest, SecondDownloadReplacesFilesAndKeepsExtraOnes) {
    server.response.body = makePlatformToolsZip("first", {{"platform-tools/only-first.txt", "1"}});
    ASSERT_EQ(download(), adbPath());
    server.response.body = makePlatformToolsZip("second");
    ASSERT_EQ(download(), adbPath());

    QProcess adb;
    adb.start(adbPath(), {"version"});
    ASSERT_TRUE(adb.waitForFinished());
    // The printed text tells the two copies apart, which the path and the exit code could not.
    EXPECT_TRUE(adb.readAllStandardOutput().contains("second")) << "the adb is the second one";
    EXPECT_EQ(readFile(supportFolder + "/platform-tools/NOTICE.txt"), "notice second");
    EXPECT_EQ(readFile(supportFolder + "/platform-tools/only-first.txt"), "1");
    // The mode has to be set for a replaced file too, not just for a new one.
    EXPECT_TRUE(QFile::permissions(adbPath()) & QFileDevice::ExeOwner);
}

TEST_F(DownloadTest, EntriesLeavingTheSupportFolderAreNotWritten) {
    // The support folder is root/support, so "../escaped.txt" would appear as root/escaped.txt in
    // the listing below. The backslash name would be an ordinary file name on Linux but is refused
    // there as well. inside.txt comes last to show that a refused entry does not end the
    // unpacking.
    server.response.body =
        makePlatformToolsZip("slip", {{"../escaped.txt", "x"},
                                      {"platform-tools/../../escaped-nested.txt", "x"},
                                      {"..\\escaped-backslash.txt", "x"},
                                      {root.filePath("escaped-absolute.txt"), "x"},
                                      {"platform-tools/inside.txt", "kept"}});
    ASSERT_EQ(download(), adbPath());

    EXPECT_EQ(treeOf(root.path()),
              (QStringList{"support", "support/platform-tools", "support/platform-tools/NOTICE.txt",
                           "support/platform-tools/adb", "support/platform-tools/inside.txt",
                           "support/platform-tools/table"}));
    // One line for each of the four refused entries; the download as a whole still succeeds.
    EXPECT_EQ(log.lines().size(), 4);
}

struct EntryNameCase {
    const char* name;
    QString entry;
    OperatingSystem os;
    bool staysInside;
};

class ArchiveEntryName : public ::testing::TestWithParam<EntryNameCase> {};

// The name is judged as text, with no look at the disk. The system matters for the colon:
// "C:evil.txt" names a drive on Windows and is a plain file name on Linux.
TEST_P(ArchiveEntryName, StaysInsideTheTargetOnlyWhenRelativeWithoutParentParts) {
    EXPECT_EQ(ArchiveExtractor::staysInside(GetParam().entry, GetParam().os),
              GetParam().staysInside);
}

// Parts are compared whole: "..adb.." is a name, while "a\..\..\b" has two parent parts even on
// Linux, since a backslash counts as a separator on both systems. An empty name is refused because
// it names no file.
INSTANTIATE_TEST_SUITE_P(
    Download, ArchiveEntryName,
    ::testing::Values(
        EntryNameCase{"plainFile", "platform-tools/adb", OperatingSystem::linux, true},
        EntryNameCase{"folder", "platform-tools/", OperatingSystem::windows, true},
        EntryNameCase{"dotsInsideAName", "platform-tools/..adb..", OperatingSystem::linux, true},
        EntryNameCase{"parentPart", "a/../../b", OperatingSystem::linux, false},
        EntryNameCase{"parentOnly", "..", OperatingSystem::linux, false},
        EntryNameCase{"backslashParent", "a\\..\\..\\b", OperatingSystem::linux, false},
        EntryNameCase{"absoluteSlash", "/etc/passwd", OperatingSystem::linux, false},
        EntryNameCase{"absoluteBackslash", "\\Windows\\evil.dll", OperatingSystem::windows, false},
        EntryNameCase{"driveLetter", "C:\\evil.txt", OperatingSystem::windows, false},
        EntryNameCase{"driveRelative", "C:evil.txt", OperatingSystem::windows, false},
        EntryNameCase{"colonNameOnLinux", "C:evil.txt", OperatingSystem::linux, true},
        EntryNameCase{"empty", "", OperatingSystem::linux, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Archives made by other tools, each with what must be inside the target afterwards.
struct FixtureCase {
    const char* name;
    const char* file;
    QStringList expectedTree;   // empty: the archive cannot be decoded
    QByteArray escapingName{};  // an entry name that climbs to the root of the file system
};

class ArchiveFixture : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(ArchiveFixture, UnpacksOnlyInsideTheTarget) {
    const QString fixture = QStringLiteral(ZENTROVA_FIXTURES_DIR "/zip/") + GetParam().file;
    if (!QFile::exists(fixture)) GTEST_SKIP() << "fixture not found: " << fixture.toStdString();
    // The archive lies in a folder of its own, so that the listing of root shows nothing but what
    // the unpacking made.
    QTemporaryDir root, archiveDir;
    ASSERT_TRUE(QDir(root.path()).mkpath("target"));
    const QString target = root.filePath("target");
    QByteArray archive = readFile(fixture);

    // The climbing entry is aimed at a file of this test's own instead of a shared place; a
    // name of the same length keeps the archive valid.
    QString escapeTarget;
    const QByteArray& escaping = GetParam().escapingName;
    if (!escaping.isEmpty()) {
        ASSERT_TRUE(QDir(root.path()).mkdir("outside"));
        // One step up for each slash leads from the target to the root of the file system:
        // "/tmp/ab/target" has three, so "../../../" ends at "/". The folder is then added without
        // its leading slash.
        const QByteArray climb = QByteArray("../").repeated(target.count('/'));
        const QByteArray folder = (root.filePath("outside") + '/').toUtf8().mid(1);
        // The rest of the old name's length is filled with the letter e. For "/tmp/ab/target" the
        // old name has 132 bytes, the climb takes 9, "tmp/ab/outside/" 15 and ".txt" 4, which
        // leaves 104.
        const qsizetype fill = escaping.size() - climb.size() - folder.size() - 4;
        ASSERT_GT(fill, 0) << "the temporary folder's path is too long";
        escapeTarget = root.filePath("outside/") + QString(fill, 'e') + ".txt";
        // Both copies have to change together. Another number would mean that the replacement
        // misses one or alters bytes elsewhere in the archive.
        ASSERT_EQ(archive.count(escaping), 2) << "local header and central directory";
        archive.replace(escaping, climb + folder + QByteArray(fill, 'e') + ".txt");
    }
    const QString archivePath = archiveDir.filePath("archive.zip");
    QFile archiveFile(archivePath);
    ASSERT_TRUE(archiveFile.open(QIODevice::WriteOnly));
    archiveFile.write(archive);
    // Closed here so that the extractor, which opens the file by its path, finds all of it.
    archiveFile.close();
    const ArchiveExtractor extractor(OperatingSystem::linux);

    if (GetParam().expectedTree.isEmpty()) {
        EXPECT_THROW(extractor.extract(archivePath, target), AppError);
        // An archive that cannot be read must fail before the first file is written.
        EXPECT_TRUE(treeOf(target).isEmpty());
    } else {
        extractor.extract(archivePath, target);
        EXPECT_EQ(treeOf(target), GetParam().expectedTree);
    }
    // Keeps the entries that are neither the target, nor below it, nor the folder "outside"
    // itself. A file inside "outside" is not exempt, nor is a neighbour such as "target2", so
    // either would turn up in the list.
    const QStringList besideTarget =
        treeOf(root.path()).filter(QRegularExpression("^(?!target$|target/|outside$)"));
    EXPECT_EQ(besideTarget, QStringList{});
    if (!escapeTarget.isEmpty()) {
        EXPECT_FALSE(QFile::exists(escapeTarget));
    }
}

// The escaping name has to equal the one stored in zip-slip.zip byte for byte, or the count in the
// test fails. The cases without one are judged by the listing alone.
INSTANTIATE_TEST_SUITE_P(
    Download, ArchiveFixture,
    ::testing::Values(FixtureCase{"zipSlip",
                                  "zip-slip.zip",
                                  {"good.txt"},
                                  QByteArray("../").repeated(40) + "tmp/evil.txt"},
                      FixtureCase{"zipSlipWindows", "zip-slip-win.zip", {"good.txt"}},
                      FixtureCase{"absolutePathSlash", "absolute-path-slash.zip", {"b.txt"}},
                      FixtureCase{"directories", "directories.zip", {"a", "a/a.txt", "b"}},
                      FixtureCase{"truncated", "testfile-truncated.zip", {}},
                      FixtureCase{"bogus", "bogus.zip", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A tree listing does not tell an empty folder from an empty file, so the kinds are checked here.
TEST(ArchiveFixtureContent, FolderEntriesAndEmptyFiles) {
    const QString fixture = QStringLiteral(ZENTROVA_FIXTURES_DIR "/zip/directories.zip");
    if (!QFile::exists(fixture)) GTEST_SKIP() << "fixture not found: " << fixture.toStdString();
    QTemporaryDir target;
    ArchiveExtractor(OperatingSystem::linux).extract(fixture, target.path());
    EXPECT_TRUE(QFileInfo(target.filePath("b")).isDir());
    EXPECT_TRUE(QFileInfo(target.filePath("a/a.txt")).isFile());
    // size() is 0 for a missing file too; the check that the file exists has to go with it.
    EXPECT_EQ(QFileInfo(target.filePath("a/a.txt")).size(), 0);
}

struct DamagedEntryCase {
    const char* name;
    std::optional<QByteArray> earlierAdb;  // what an earlier download left, if anything
};

class ArchiveDamagedEntry : public ::testing::TestWithParam<DamagedEntryCase> {};

// A wrong checksum shows only after the entry's last byte, when all 70008 bytes have been
// unpacked. The data must therefore not go straight to the final name: an earlier adb would be
// lost by then, or a damaged one would stand where a good one is looked for.
TEST_P(ArchiveDamagedEntry, NeverStandsUnderItsNameAndLeavesNoTemporaryFile) {
    QTemporaryDir target;
    QDir(target.path()).mkpath("platform-tools");
    const QString adb = target.filePath("platform-tools/adb");
    if (GetParam().earlierAdb) {
        QFile earlier(adb);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write(*GetParam().earlierAdb);
    }
    QTemporaryDir archiveDir;
    const QString archive = archiveDir.filePath("platform-tools.zip");
    QFile archiveFile(archive);
    ASSERT_TRUE(archiveFile.open(QIODevice::WriteOnly));
    // The damaged entry stands between two good ones: NOTICE.txt is already unpacked when the
    // error comes and stays, while after.txt is never reached.
    archiveFile.write(withWrongCrc(makeZip({{"platform-tools/NOTICE.txt", "notice"},
                                            {"platform-tools/adb", "damaged " + noise(70000)},
                                            {"platform-tools/after.txt", "after"}}),
                                   "platform-tools/adb"));
    archiveFile.close();

    try {
        ArchiveExtractor(OperatingSystem::linux).extract(archive, target.path());
        ADD_FAILURE() << "the damaged entry was accepted";
    } catch (const AppError& error) {
        // The message has to name the entry, as the archive holds several.
        EXPECT_TRUE(error.text().contains("platform-tools/adb")) << error.text().toStdString();
    }

    QStringList expected{"platform-tools", "platform-tools/NOTICE.txt"};
    // Appending keeps the list in the order of treeOf(): capital letters sort before small ones,
    // so NOTICE.txt comes before adb.
    if (GetParam().earlierAdb) expected.append("platform-tools/adb");
    EXPECT_EQ(treeOf(target.path()), expected);
    if (GetParam().earlierAdb) {
        // The earlier copy must be unchanged in content, not merely present.
        EXPECT_EQ(readFile(adb), *GetParam().earlierAdb);
    }
}

INSTANTIATE_TEST_SUITE_P(Download, ArchiveDamagedEntry,
                         ::testing::Values(DamagedEntryCase{"newEntry", std::nullopt},
                                           DamagedEntryCase{"replacingAnEarlierCopy",
                                                            QByteArray("an earlier adb")}),
                         [](const auto& info) { return std::string(info.param.name); });

// Puts the manager on top of the same server and platform. It adds what the downloader leaves out:
// trying the unpacked adb and remembering its path.
class ManagerDownload : public DownloadTest {
protected:
    AdbBinaryManager makeManager() {
        return AdbBinaryManager(platform, std::make_unique<HttpsPlatformToolsDownloader>(
                                              platform, server.baseLocation(), trusting));
    }
};

TEST_F(ManagerDownload, FindAdbReturnsTheDownloadedCopyAtOnce) {
    server.response.body = makePlatformToolsZip();
    AdbBinaryManager manager = makeManager();
    ASSERT_EQ(waitForTask(manager.downloadAndExtract([](qint64, qint64) {})), adbPath());
    // The new copy is tried exactly once, with "version", before its path is given out.
    EXPECT_EQ(platform.programRuns, (QList<QStringList>{{adbPath(), "version"}}));

    // Cleared so that the check below sees only the runs that findAdb() causes.
    platform.programRuns.clear();
    for (int call = 0; call < 2; ++call) {
        EXPECT_EQ(waitForTask(manager.findAdb()), adbPath()) << "call " << call;
    }
    EXPECT_TRUE(platform.programRuns.isEmpty()) << "the remembered path is not searched again";
}

// The download and the unpacking both succeed here, so there is no log line and the unpacked files
// stay. The missing adb shows in the empty result alone.
TEST_F(ManagerDownload, ArchiveWithoutAdbYieldsNothingAndKeepsTheFiles) {
    server.response.body = makeZip({{"platform-tools/NOTICE.txt", "notice"}});
    AdbBinaryManager manager = makeManager();
    EXPECT_FALSE(waitForTask(manager.downloadAndExtract([](qint64, qint64) {})));
    EXPECT_EQ(readFile(supportFolder + "/platform-tools/NOTICE.txt"), "notice");
    EXPECT_FALSE(QFile::exists(archivePath()));
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(ManagerDownload, AdbThatFailsValidationYieldsNothing) {
    FakeAdb failing;
    // The packed program ends with exit code 1, so it unpacks well and then fails when the manager
    // tries it.
    failing.on({}, {.exitCode = 1});
    server.response.body = makeZip(fakeAdbEntries("platform-tools/", failing));
    AdbBinaryManager manager = makeManager();
    EXPECT_FALSE(waitForTask(manager.downloadAndExtract([](qint64, qint64) {})));
    // A rejected copy is not deleted: the empty result, not the absence of the file, tells the
    // caller that it cannot be used.
    EXPECT_TRUE(QFile::exists(adbPath()));
}
