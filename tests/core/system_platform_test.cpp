// The real platform's own facts that do not depend on the machine, and its program runs.
#include "core/system_platform.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <chrono>

#include "core/app_error.h"
#include "fake_adb.h"
#include "wait_for.h"

using namespace std::chrono_literals;

namespace {

// Outside Windows no version resource exists: the version the build was made as stands in.
TEST(SystemPlatform, ProgramVersionIsTheReleaseNumber) {
    EXPECT_EQ(SystemPlatform().programVersion(), QStringLiteral(ZENTROVA_VERSION));
}

// A program without a desktop (the command line) opens nothing, not even a well-formed link.
TEST(SystemPlatform, WithoutAnOpenerOpensNoLink) {
    SystemPlatform platform;
    const QUrl link(QStringLiteral("https://updates.zentrova.example/zentrova-1.0.5.exe"));
    EXPECT_FALSE(platform.canOpenUrl(link));
    EXPECT_FALSE(platform.openUrl(link));
}

// The opener put in place is asked, with the link as given.
TEST(SystemPlatform, LinksGoThroughTheOpenerPutInPlace) {
    class RecordingOpener final : public UrlOpener {
    public:
        explicit RecordingOpener(QList<QUrl>& opened) : m_opened(opened) {}
        bool canOpen(const QUrl& url) const override { return url.scheme() == "https"; }
        bool open(const QUrl& url) override {
            m_opened.append(url);
            return true;
        }

    private:
        QList<QUrl>& m_opened;
    };
    QList<QUrl> opened;
    SystemPlatform platform(std::make_unique<RecordingOpener>(opened));
    const QUrl link(QStringLiteral("https://updates.zentrova.example/zentrova-1.0.5.exe"));

    EXPECT_TRUE(platform.canOpenUrl(link));
    EXPECT_FALSE(platform.canOpenUrl(QUrl(QStringLiteral("ftp://updates.zentrova.example/"))));
    EXPECT_TRUE(platform.openUrl(link));
    EXPECT_EQ(opened, QList<QUrl>{link});
}

}  // namespace

// A program that hangs is ended at its limit with an error, not waited for: a locator's probe
// that never answers must not stall the search for ADB.
TEST(SystemPlatform, AProgramRunningPastItsLimitIsEndedWithAnError) {
    FakeAdb hanging;
    hanging.on({"version"}, {.hang = true});
    SystemPlatform platform;
    QElapsedTimer clock;
    clock.start();
    try {
        waitForTask(platform.runProgram(hanging.path(), {QStringLiteral("version")}, 500ms));
        FAIL() << "no error";
    } catch (const AppError& error) {
        EXPECT_TRUE(error.text().contains(QStringLiteral("did not end within 1 s")))
            << error.text().toStdString();
    }
    EXPECT_LT(clock.elapsed(), 30'000) << "waited for the program instead of its limit";
}

TEST(SystemPlatform, AProgramEndingWithinItsLimitGivesItsExitCodeAndOutput) {
    FakeAdb adb;
    adb.on({"version"}, {.exitCode = 3, .stdOut = "Android Debug Bridge version 1.0.41\n"});
    SystemPlatform platform;
    const ProgramOutput output =
        waitForTask(platform.runProgram(adb.path(), {QStringLiteral("version")}, 30s));
    EXPECT_EQ(output.exitCode, 3);
    EXPECT_EQ(output.stdOut, QStringLiteral("Android Debug Bridge version 1.0.41\n"));
}
