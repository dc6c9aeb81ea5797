// validateApk and readPackageName on real files: generated APKs and third-party fixtures.
#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QFile>

#include "fake_adb_client.h"
#include "provisioning/adb_service.h"
#include "provisioning/manifest_parser.h"
#include "test_apk.h"
#include "wait_for.h"

namespace {

// The build must define the macro as a string literal, because it is joined with "/apk" at compile
// time.
const QString fixtures = QStringLiteral(ZENTROVA_FIXTURES_DIR "/apk");

// Uses the real zip reader, so each check runs from the file on disk through to the manifest. The
// fake client is there only because the service needs one.
class ApkValidation : public testing::Test {
protected:
    ApkCheckResult validate(const QString& path) { return waitForTask(service.validateApk(path)); }

    AdbService service{std::make_unique<FakeAdbClient>(), ApkInspector(readZipEntry)};
    TestApkFolder folder;
};

TEST_F(ApkValidation, AcceptsTheAgent) {
    const ApkCheckResult result = validate(folder.writeAgent("agent.apk", "com.morvell.emm"));
    EXPECT_TRUE(result.valid);
    EXPECT_EQ(result.packageName, QStringLiteral("com.morvell.emm"));
    EXPECT_EQ(result.error, std::nullopt);
    EXPECT_EQ(result.toString(),
              "ApkCheckResult(valid: true, packageName: com.morvell.emm, error: null)");
}

// The name begins with the allowed one, so a prefix comparison would accept it; the match has to
// be exact. The package name is still filled in, since it was read without trouble.
TEST_F(ApkValidation, RejectsAnyOtherPackageNamingIt) {
    const ApkCheckResult result = validate(folder.writeAgent("debug.apk", "com.morvell.emm.debug"));
    EXPECT_FALSE(result.valid);
    EXPECT_EQ(result.packageName, QStringLiteral("com.morvell.emm.debug"));
    EXPECT_EQ(result.error, QStringLiteral("Only com.morvell.emm is allowed"));
}

TEST_F(ApkValidation, ReadsManifestStoredLastBehindLargeEntry) {
    // The filler is 4 << 20 bytes, that is 4 MiB, and is listed first, so the manifest has to be
    // found by its entry and not near the start of the file.
    const QString path = folder.write(
        "big.apk", {{"assets/filler.bin", QByteArray(4 << 20, 'z'), true},
                    {"AndroidManifest.xml", agentManifest("com.morvell.emm", "x.Receiver")}});
    EXPECT_TRUE(validate(path).valid);
}

struct FileCase {
    const char* name;
    // A function and not a path, because the table is built before any test runs, while the folder
    // exists only inside the test.
    std::function<QString(const TestApkFolder&)> make;
    QString error;  // what the result says; a prefix for "Failed to parse APK: "
};

// Without this GoogleTest would print the case as raw bytes. It must stay in the namespace of
// FileCase to be found.
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class RejectedFile : public testing::TestWithParam<FileCase> {};

TEST_P(RejectedFile, ReportsWhy) {
    TestApkFolder folder;
    AdbService service(std::make_unique<FakeAdbClient>(), ApkInspector(readZipEntry));
    // make writes the file and returns its path, so the file is in place before validation starts.
    const ApkCheckResult result = waitForTask(service.validateApk(GetParam().make(folder)));
    EXPECT_FALSE(result.valid);
    EXPECT_EQ(result.packageName, std::nullopt);
    // Must be an ASSERT, because the next line dereferences the error.
    ASSERT_TRUE(result.error);
    // Only the start is compared, since a parse failure goes on with details such as an offset.
    EXPECT_TRUE(result.error->startsWith(GetParam().error)) << result.error->toStdString();
}

// Writes the bytes as they are, with no zip around them. The file is closed when the function
// returns, so the content is on disk before the path is used.
QString writeFile(const TestApkFolder& folder, const QString& name, const QByteArray& content) {
    QFile file(folder.path(name));
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return file.fileName();
}

// Ends too early for the pool header to be read in full, so the parser runs out of data in the
// middle of a 4-byte read.
QByteArray truncatedPoolManifest() {
    QByteArray bytes = QByteArray::fromHex("03000800100000000100080008000000");
    return bytes;
}

// The cases follow the order of the checks: the form of the path, the file's existence, then its
// content. The first two files hold the allowed package and still yield no package name, so a bad
// path is refused before the file is opened. For content, "Could not read" means no manifest was
// obtained, and "Failed to parse" means reading broke off with an error.
INSTANTIATE_TEST_SUITE_P(
    Table, RejectedFile,
    testing::Values(
        FileCase{
            "ForbiddenCharacter",
            [](const TestApkFolder& f) { return f.writeAgent("agent (1).apk", "com.morvell.emm"); },
            "Invalid APK path"},
        FileCase{
            "WrongSuffix",
            [](const TestApkFolder& f) { return f.writeAgent("agent.zip", "com.morvell.emm"); },
            "Invalid APK path"},
        FileCase{"Missing", [](const TestApkFolder& f) { return f.path("missing.apk"); },
                 "Selected APK does not exist"},
        FileCase{"EmptyFile", [](const TestApkFolder& f) { return writeFile(f, "empty.apk", {}); },
                 "Could not read APK package name"},
        FileCase{"NotAZip",
                 [](const TestApkFolder& f) {
                     // Plain text in a file named .apk gets the same answer as an empty file, not
                     // a parse failure.
                     return writeFile(f, "text.apk", "version https://git-lfs\n");
                 },
                 "Could not read APK package name"},
        FileCase{"NoManifestEntry",
                 [](const TestApkFolder& f) {
                     return f.write("x.apk", {{"classes.dex", "dex"}});
                 },
                 "Could not read APK package name"},
        FileCase{"ManifestNameInOtherCase",
                 [](const TestApkFolder& f) {
                     // The manifest itself is good, so the rejection comes from the entry name
                     // alone, which is compared with regard to case.
                     return f.write("x.apk", {{"androidmanifest.xml",
                                               agentManifest("com.morvell.emm", "x.R")}});
                 },
                 "Could not read APK package name"},
        FileCase{"ManifestInSubfolder",
                 [](const TestApkFolder& f) {
                     // The entry's full path has to match; a manifest of the right name inside a
                     // folder doesn't count.
                     return f.write("x.apk", {{"res/AndroidManifest.xml",
                                               agentManifest("com.morvell.emm", "x.R")}});
                 },
                 "Could not read APK package name"},
        FileCase{"EmptyManifestEntry",
                 [](const TestApkFolder& f) {
                     // An entry that is there but empty is treated like a missing one and never
                     // becomes a parse error.
                     return f.write("x.apk", {{"AndroidManifest.xml", {}}});
                 },
                 "Could not read APK package name"},
        FileCase{"PoolHeaderBeyondData",
                 [](const TestApkFolder& f) {
                     return f.write("x.apk", {{"AndroidManifest.xml", truncatedPoolManifest()}});
                 },
                 "Failed to parse APK: read of 4 bytes at offset"},
        FileCase{"UnreadableFile",
                 [](const TestApkFolder& f) {
                     // A folder passes both the suffix rule and the existence check and fails only
                     // when it is read. The rest of the message depends on the system, so only the
                     // prefix is expected.
                     QDir().mkpath(f.path("folder.apk"));
                     return f.path("folder.apk");
                 },
                 "Failed to parse APK: "}),
    [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

// Third-party APKs; the names they declare are what their makers put in the manifest.
struct FixtureCase {
    const char* file;
    // Empty when no package name can be read from the file.
    std::optional<QString> packageName;
};

void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.file; }

class FixtureApk : public testing::TestWithParam<FixtureCase> {};

TEST_P(FixtureApk, ReadsDeclaredPackage) {
    const QString path = fixtures + u'/' + QString::fromUtf8(GetParam().file);
    // An absent fixture skips the test, so the suite can run without the third-party files.
    if (!QFile::exists(path)) GTEST_SKIP() << "fixture missing: " << path.toStdString();
    // Asks the inspector directly, so the rule that allows only the agent doesn't come into it. An
    // unreadable name has to arrive as an empty optional; an exception would fail the test.
    EXPECT_EQ(waitForTask(ApkInspector(readZipEntry).readPackageName(path)),
              GetParam().packageName);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FixtureApk,
    testing::Values(FixtureCase{"app-release.apk", QStringLiteral("com.example")},
                    FixtureCase{"TestActivity.apk", QStringLiteral("tests.androguard")},
                    FixtureCase{"issue1730.apk", QStringLiteral("com.appdome.emptyandroidapp")},
                    FixtureCase{"bad-unicode-name.apk",
                                QStringLiteral("info.guardianproject.urzip")},
                    FixtureCase{"multidex.apk", std::nullopt},
                    FixtureCase{"lfs-pointer-not-a-zip.apk", std::nullopt}),
    [](const testing::TestParamInfo<FixtureCase>& info) {
        // GoogleTest takes only letters, digits and underscores in a name, so app-release.apk
        // becomes app_release_apk. Two files that differ only in punctuation would clash.
        std::string name = info.param.file;
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
        return name;
    });

// A class of its own, because every TEST_P of a class runs with all of its tables; sharing
// FixtureApk would feed whole APKs to the manifest parser.
class FixtureManifest : public testing::TestWithParam<FixtureCase> {};

TEST_P(FixtureManifest, DecodesStandaloneManifest) {
    QFile file(fixtures + u'/' + QString::fromUtf8(GetParam().file));
    if (!file.open(QIODevice::ReadOnly)) GTEST_SKIP() << "fixture missing: " << GetParam().file;
    // The bytes go straight to the parser, with no zip and no task to wait for.
    EXPECT_EQ(parseManifestPackage(file.readAll()), GetParam().packageName);
}

// Both malformed files must give an empty result without throwing, unlike the cut-off pool above,
// which ends in an error.
INSTANTIATE_TEST_SUITE_P(
    Table, FixtureManifest,
    testing::Values(FixtureCase{"AndroidManifestUTF8Strings.xml",
                                QStringLiteral("com.easylocker.bbottles.zt")},
                    // The first chunk must be the document chunk; lenient readers accept this one.
                    FixtureCase{"AndroidManifest_WrongChunkStart.xml", std::nullopt},
                    FixtureCase{"AndroidManifestWrongFilesize.xml", std::nullopt}),
    [](const testing::TestParamInfo<FixtureCase>& info) {
        std::string name = info.param.file;
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
        return name;
    });

TEST(FixtureApkPath, ReadsFromNonAsciiPath) {
    const QString source = fixtures + QStringLiteral("/bad-unicode-name.apk");
    if (!QFile::exists(source)) GTEST_SKIP() << "fixture missing: " << source.toStdString();
    TestApkFolder folder;
    // Letters from several scripts, digits and hyphens must pass the path rule that turns down
    // "agent (1).apk".
    const QString unicodePath =
        folder.path(QStringLiteral("bad-unicode-πÇÇ现代通用字-български-عربي1.apk"));
    // Stops here if the copy fails, as the checks below would otherwise report a missing file and
    // hide the cause.
    ASSERT_TRUE(QFile::copy(source, unicodePath));
    AdbService service(std::make_unique<FakeAdbClient>(), ApkInspector(readZipEntry));
    const ApkCheckResult result = waitForTask(service.validateApk(unicodePath));
    // Refusal is the expected end: being turned down for its package, with the name filled in,
    // shows that the path was accepted and the manifest was read from it.
    EXPECT_FALSE(result.valid);
    EXPECT_EQ(result.packageName, QStringLiteral("info.guardianproject.urzip"));
    EXPECT_EQ(result.error, QStringLiteral("Only com.morvell.emm is allowed"));
}

}  // namespace
