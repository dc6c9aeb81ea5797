// Getting a usable ADB before a command runs: the named one, the one found, or a download from
// a loopback HTTPS server that a test CA vouches for, with its progress lines.
#include "cli/adb_preparation.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

#include "cli/command_line.h"
#include "cli/console.h"
#include "fake_adb.h"
#include "fake_platform.h"
#include "https_test_server.h"
#include "state/app_services.h"
#include "test_app.h"
#include "wait_for.h"
#include "zip_builder.h"

namespace {

// What was written to a stream of the console.
QString contentOf(std::FILE* stream) {
    // Switching a stream from writing to reading needs a flush or a repositioning in between.
    // Going back to the start on each call also lets a test read the same stream twice, as the
    // progress test does for its failure message.
    std::fflush(stream);
    std::rewind(stream);
    QByteArray bytes;
    char buffer[4096];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, stream)) > 0) bytes.append(buffer, read);
    return QString::fromUtf8(bytes);
}

// A Linux machine with no ADB: neither on the search path nor in an SDK folder (the machine's own
// copies do not run). Programs in the support folder, and a fake adb, really run.
class AdbPreparationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping here also keeps the test body from running, so no test gets to use the services
        // that were not created.
        if (!TestCertificates::shared().isValid()) {
            GTEST_SKIP() << "the openssl command is needed to make the test certificates";
        }
        platform.os = OperatingSystem::linux;
        platform.exePath = QStringLiteral("/opt/zentrova/zentrova_provision");
        platform.support = platform.temp = support.path();
        platform.useRealFileSystem = true;
        // Only programs under the support folder and the fixture's own fake adb are started.
        // Everything else, "which" included, gets exit code 1, so an ADB installed on the machine
        // that runs the tests cannot change the results.
        platform.programs = [this](const QString& program, const QStringList& args) {
            if (!program.startsWith(support.path()) && program != adb.path()) {
                return ProgramOutput{.exitCode = 1};
            }
            QProcess process;
            process.start(program, args);
            process.waitForFinished();
            return ProgramOutput{.exitCode = process.exitCode(),
                                 .stdOut = QString::fromUtf8(process.readAllStandardOutput()),
                                 .stdErr = QString::fromUtf8(process.readAllStandardError())};
        };
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // This replaces the default authorities and does not add to them, so the download succeeds
        // only over a certificate that the test authority vouches for.
        tls.setCaCertificates({TestCertificates::shared().authority});
        services = makeTestAppServices(platform, server.baseLocation(), tls);
    }

    // The preparation lives only for this call. That is enough because waitForTask() runs the
    // coroutine to its end before the object goes out of scope.
    AdbPreparation::Outcome prepare(const CommandLine& options) {
        AdbPreparation preparation(*services, console);
        return waitForTask(preparation.prepare(options));
    }

    QString downloadedAdb() const { return support.filePath(QStringLiteral("platform-tools/adb")); }

    QTemporaryDir support;
    FakeAdb adb;
    FakePlatform platform;
    HttpsTestServer server{TestCertificates::shared().server, TestCertificates::shared().serverKey};
    // Members are destroyed in reverse order, so the services go before the server and the
    // platform they were made with.
    std::unique_ptr<AppServices> services;
    // Both streams have to stand above the console, since members are initialized in the order of
    // their declaration and the console is built from them.
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    Console console{out, err};
};

TEST_F(AdbPreparationTest, WithoutAdbSaysHowToGetOne) {
    const auto outcome = prepare(CommandLine{});
    EXPECT_EQ(outcome.adbPath, std::nullopt);
    EXPECT_EQ(outcome.problem,
              "ADB not found. Install Android SDK platform-tools, pass --adb PATH, or run again "
              "with --download-adb to download it.");
    EXPECT_TRUE(server.requestedPaths.isEmpty()) << "nothing is downloaded unasked";
}

TEST_F(AdbPreparationTest, DownloadsWhenAskedShowsItsProgressAndGoesOn) {
    // The response has to be in place before prepare(), which sends the request and waits for the
    // outcome.
    server.response.body = makePlatformToolsZip();
    CommandLine options;
    options.downloadAdb = true;
    const auto outcome = prepare(options);

    ASSERT_EQ(outcome.adbPath, std::optional<QString>(downloadedAdb()))
        << outcome.problem.toStdString();
    EXPECT_EQ(server.requestedPaths, QStringList{"/repository/platform-tools-latest-linux.zip"});
    const QStringList lines = contentOf(err).split(u'\n', Qt::SkipEmptyParts);
    // An assertion that stops the test, because the line before the last is read by index below.
    ASSERT_GE(lines.size(), 3) << contentOf(err).toStdString();
    // Not a terminal: a line at the start, at each tenth, and the result.
    EXPECT_EQ(lines.first(), "Downloading platform-tools...");
    EXPECT_EQ(lines[lines.size() - 2], "Downloading platform-tools... 100%");
    EXPECT_EQ(lines.last(), "ADB downloaded to " + downloadedAdb());
    EXPECT_TRUE(contentOf(out).isEmpty()) << "standard output is for results";
    // The services find the downloaded copy by their own search.
    EXPECT_NO_THROW(waitForTask(services->servicesCell.get().getDevices()));
    // The run of "version" on the downloaded copy shows that the search tried this file, not
    // merely that the call did not throw.
    EXPECT_TRUE(platform.programRuns.contains(QStringList{downloadedAdb(), "version"}));
}

TEST_F(AdbPreparationTest, AFailedDownloadSaysSo) {
    server.response.status = 404;
    CommandLine options;
    options.downloadAdb = true;
    const auto outcome = prepare(options);
    EXPECT_EQ(outcome.adbPath, std::nullopt);
    EXPECT_EQ(outcome.problem, "Download failed. Try manual install.");
}

TEST_F(AdbPreparationTest, ANamedAdbThatDoesNotRunIsRefused) {
    // This second fake adb is neither the fixture's own nor in the support folder, so a run
    // through platform.programs is answered with exit code 1 by the handler in SetUp().
    FakeAdb failing;
    failing.on({}, {.exitCode = 1});
    const QString broken = failing.path();
    CommandLine options;
    options.adbPath = broken;
    const auto outcome = prepare(options);
    EXPECT_EQ(outcome.adbPath, std::nullopt);
    EXPECT_EQ(outcome.problem,
              "No usable ADB at \"" + broken + "\": it must run and answer \"adb version\".");
}

TEST_F(AdbPreparationTest, ANamedAdbIsUsedWithoutSearching) {
    // Only "devices" needs a rule: without one the fake adb answers "version" as a real adb does,
    // which is what a named ADB has to answer to be accepted.
    adb.on({"devices"}, {.stdOut = "List of devices attached\nR58M123\tdevice\n"});
    CommandLine options;
    options.adbPath = adb.path();
    const auto outcome = prepare(options);
    ASSERT_EQ(outcome.adbPath, std::optional<QString>(adb.path()));

    // The device comes from the rule above, so the services themselves use the named ADB and the
    // path is not just repeated in the outcome.
    const QList<Device> devices = waitForTask(services->servicesCell.get().getDevices());
    ASSERT_EQ(devices.size(), 1);
    EXPECT_EQ(devices.first().serial, "R58M123");
    // "which adb" is how the search path would be asked, so its absence shows that naming an ADB
    // skips the search.
    EXPECT_FALSE(platform.programRuns.contains(QStringList{"which", "adb"}));
}

}  // namespace
