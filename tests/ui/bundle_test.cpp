// The shipped program, started from the bundle on a private X server.
#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "core/condition_wait.h"
#include "x11_display.h"

using namespace std::chrono_literals;

namespace {

const QString windowTitle = QStringLiteral("ZENTROVA MDM");

bool copyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    const QDir source(from);
    for (const QFileInfo& entry : source.entryInfoList(QDir::NoDotAndDotDot | QDir::AllEntries)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        const bool copied = entry.isDir() ? copyFolder(entry.filePath(), target)
                                          : QFile::copy(entry.filePath(), target);
        if (!copied) return false;
        QFile::setPermissions(target, entry.permissions());
    }
    return true;
}

class BundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
            GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
        }
        xvfb = std::make_unique<XvfbServer>();
        ASSERT_FALSE(xvfb->display().isEmpty()) << "Xvfb did not start";
        observer = std::make_unique<X11Observer>(xvfb->display());
        ASSERT_TRUE(observer->connected());
        ASSERT_TRUE(home.isValid() && workingFolder.isValid() && fakeTools.isValid());
        writeFakeAdb();
    }

    // A fake adb first on PATH that only records that it ran.
    void writeFakeAdb() {
        const QString script = fakeTools.filePath(QStringLiteral("adb"));
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\necho \"$@\" >> \"" + adbRecord().toUtf8() + "\"\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString adbRecord() const { return fakeTools.filePath(QStringLiteral("adb-runs.txt")); }

    // Starts the program from another folder than its own, with a home of its own.
    void start(const QString& bundle) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("XDG_DATA_HOME"));
        environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
        environment.insert(QStringLiteral("DISPLAY"), xvfb->display());
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("PATH"), fakeTools.path() + QLatin1Char(':') +
                                                       environment.value(QStringLiteral("PATH")));
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(workingFolder.path());
        program.start(bundle + QStringLiteral("/zentrova_connect"), {});
        ASSERT_TRUE(program.waitForStarted(5000)) << program.errorString().toStdString();
    }

    std::optional<X11Observer::Window> waitForWindow() {
        return observer->waitForMappedWindow(
            windowTitle, 30s, [this] { return program.state() == QProcess::Running; });
    }

    bool waitForExit() {
        return QCoro::waitFor(waitForCondition(
            &program, &QProcess::stateChanged,
            [this] { return program.state() == QProcess::NotRunning; },
            QDeadlineTimer(15s, Qt::PreciseTimer)));
    }

    void TearDown() override {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }

    std::unique_ptr<XvfbServer> xvfb;
    std::unique_ptr<X11Observer> observer;
    QTemporaryDir home;
    QTemporaryDir workingFolder;
    QTemporaryDir fakeTools;
    QProcess program;
};

TEST_F(BundleTest, ShowsTheTitledWindowAt1280By720AndRunsNoAdbOnTheGuide) {
    start(QStringLiteral(ZENTROVA_BUNDLE_DIR));
    const auto window = waitForWindow();
    ASSERT_TRUE(window.has_value()) << program.readAllStandardError().toStdString();
    EXPECT_EQ(window->geometry, QRect(10, 10, 1280, 720));
    EXPECT_EQ(observer->mappedWindowCount(), 1);

    observer->requestClose(*window);
    ASSERT_TRUE(waitForExit());
    EXPECT_FALSE(QFile::exists(adbRecord())) << "an ADB command ran while the guide was shown";
    EXPECT_TRUE(program.readAllStandardOutput().isEmpty()) << "nothing goes to standard output";
}

TEST_F(BundleTest, ExitsWithZeroWhenTheWindowIsClosed) {
    start(QStringLiteral(ZENTROVA_BUNDLE_DIR));
    const auto window = waitForWindow();
    ASSERT_TRUE(window.has_value()) << program.readAllStandardError().toStdString();
    observer->requestClose(*window);
    ASSERT_TRUE(waitForExit());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

TEST_F(BundleTest, ExitsWithOneAndShowsNoWindowWithoutTheModule) {
    QTemporaryDir copy;
    ASSERT_TRUE(copyFolder(QStringLiteral(ZENTROVA_BUNDLE_DIR), copy.path()));
    ASSERT_TRUE(QFile::remove(copy.filePath(QStringLiteral("data/app.so"))));
    start(copy.path());
    ASSERT_TRUE(waitForExit());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_EQ(observer->mappedWindowCount(), 0);
    EXPECT_TRUE(program.readAllStandardError().contains("app.so"));
}

}  // namespace
