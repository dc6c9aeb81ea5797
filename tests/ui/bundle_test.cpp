// The shipped program, started from the bundle on a private X server.
#include <QFile>
#include <QTemporaryDir>

#include "bundle_rig.h"

namespace {

// Copies a folder tree depth first and stops at the first entry that fails, leaving what was
// already copied in place. An empty source folder counts as success. QFile::copy does not
// overwrite, so a file that already exists under the target makes the whole call return false.
bool copyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    const QDir source(from);
    for (const QFileInfo& entry : source.entryInfoList(QDir::NoDotAndDotDot | QDir::AllEntries)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        const bool copied = entry.isDir() ? copyFolder(entry.filePath(), target)
                                          : QFile::copy(entry.filePath(), target);
        if (!copied) return false;
        // Set after the recursive call, so that a folder without write permission is filled before
        // it takes on that permission.
        QFile::setPermissions(target, entry.permissions());
    }
    return true;
}

class BundleTest : public BundleRig {};

TEST_F(BundleTest, ShowsTheTitledWindowAt1280By720AndRunsNoAdbOnTheGuide) {
    start(QStringLiteral(ZENTROVA_BUNDLE_DIR));
    const auto window = waitForWindow();
    ASSERT_TRUE(window.has_value()) << program.readAllStandardError().toStdString();
    EXPECT_EQ(window->geometry, QRect(10, 10, 1280, 720));
    EXPECT_EQ(observer->mappedWindowCount(), 1);

    observer->requestClose(*window);
    ASSERT_TRUE(waitForExit());
    // Read only after the program has exited, so commands run during start-up, display and
    // shutdown would all be in the list.
    EXPECT_EQ(adb.invocations(), QList<QStringList>{})
        << "an ADB command ran while the guide was shown";
    EXPECT_TRUE(program.readAllStandardOutput().isEmpty()) << "nothing goes to standard output";
}

TEST_F(BundleTest, ExitsWithZeroWhenTheWindowIsClosed) {
    start(QStringLiteral(ZENTROVA_BUNDLE_DIR));
    const auto window = waitForWindow();
    ASSERT_TRUE(window.has_value()) << program.readAllStandardError().toStdString();
    observer->requestClose(*window);
    ASSERT_TRUE(waitForExit());
    // QProcess gives a meaningful exit code only after a normal exit, so a crash has to be ruled
    // out before the code is compared.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

TEST_F(BundleTest, ExitsWithOneAndShowsNoWindowWithoutTheModule) {
    QTemporaryDir copy;
    ASSERT_TRUE(copyFolder(QStringLiteral(ZENTROVA_BUNDLE_DIR), copy.path()));
    // Removed from the temporary copy, so the bundle that the other tests start stays complete.
    ASSERT_TRUE(QFile::remove(copy.filePath(QStringLiteral("data/app.so"))));
    start(copy.path());
    // No close request comes before this wait: the program has to end by itself.
    ASSERT_TRUE(waitForExit());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_EQ(observer->mappedWindowCount(), 0);
    EXPECT_TRUE(program.readAllStandardError().contains("app.so"));
}

}  // namespace
