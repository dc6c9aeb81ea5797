#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>

#include "fake_adb.h"
#include "wait_for.h"
#include "x11_display.h"

using namespace std::chrono_literals;

// The title of the program's window.
inline const QString windowTitle = QStringLiteral("ZENTROVA MDM");

// The shipped program started from the bundle on a private X server, with a fake adb first
// on PATH.
class BundleRig : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
            GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
        }
        xvfb = std::make_unique<XvfbServer>();
        ASSERT_FALSE(xvfb->display().isEmpty()) << "Xvfb did not start";
        observer = std::make_unique<X11Observer>(xvfb->display());
        ASSERT_TRUE(observer->connected());
        ASSERT_TRUE(home.isValid() && workingFolder.isValid());
        toolsFolder = adb.folder();
    }

    // For the tests that click: skips the test when xdotool is missing.
    static void requireXdotool() {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
            GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it)";
        }
    }

    // Starts the program from another folder than its own, with a home of its own.
    virtual void start(const QString& bundle) {
        QProcessEnvironment environment = programEnvironment();
        environment.insert(QStringLiteral("PATH"), toolsFolder + QLatin1Char(':') +
                                                       environment.value(QStringLiteral("PATH")));
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(workingFolder.path());
        program.start(bundle + QStringLiteral("/zentrova_connect"), {});
        ASSERT_TRUE(program.waitForStarted(5000)) << program.errorString().toStdString();
    }

    // For the tests on a machine without ADB: skips the test when this machine cannot give a
    // program a private view of its folders (unprivileged user and mount namespaces).
    static void requirePrivateMounts() {
        if (QProcess::execute(QStringLiteral("unshare"),
                              {"--user", "--map-root-user", "--mount", "true"}) != 0) {
            GTEST_SKIP() << "unshare cannot make a private mount namespace here";
        }
    }

    // Starts the program as on a machine without ADB. Its search path is `searchPath` alone,
    // which holds `which` (a test may put an adb there later, as a technician who installs
    // platform-tools by hand), and the system's SDK folder looks empty to it. When
    // `certificateFolder` is given, it stands in for the system's certificate folder, so the
    // program trusts a test CA as it trusts the system's. `extra` adds variables. The program
    // gets this view in a mount namespace of its own; the machine's folders stay as they are.
    void startWithoutAdb(const QString& bundle, const QString& certificateFolder = {},
                         const QProcessEnvironment& extra = {}) {
        ASSERT_TRUE(searchPath.isValid() && emptyFolder.isValid());
        QFile::link(QStandardPaths::findExecutable(QStringLiteral("which")),
                    searchPath.filePath(QStringLiteral("which")));
        QProcessEnvironment environment = programEnvironment();
        environment.insert(QStringLiteral("PATH"), searchPath.path());
        for (const char* name :
             {"ANDROID_HOME", "ANDROID_SDK_ROOT", "https_proxy", "HTTPS_PROXY", "http_proxy",
              "HTTP_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
            environment.remove(QString::fromLatin1(name));
        }
        environment.insert(extra);
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(workingFolder.path());
        // Every path is an argument of the script, never part of its text.
        const QString script = QStringLiteral(
            "sdk=/usr/lib/android-sdk/platform-tools\n"
            "if [ -d \"$sdk\" ]; then \"$1\" --bind \"$2\" \"$sdk\" || exit 111; fi\n"
            "if [ -n \"$3\" ]; then \"$1\" --bind \"$3\" /etc/ssl/certs || exit 111; fi\n"
            "exec \"$4\"\n");
        program.start(QStringLiteral("unshare"),
                      {"--user", "--map-root-user", "--mount", "--",
                       QStandardPaths::findExecutable(QStringLiteral("sh")), "-c", script, "sh",
                       QStandardPaths::findExecutable(QStringLiteral("mount")), emptyFolder.path(),
                       certificateFolder, bundle + QStringLiteral("/zentrova_connect")});
        ASSERT_TRUE(program.waitForStarted(5000)) << program.errorString().toStdString();
    }

    // Looks at `window` until `seen` holds for what it shows, while the program runs; the last
    // look either way.
    QImage lookUntil(const X11Observer::Window& window,
                     const std::function<bool(const QImage&)>& seen) {
        QImage image;
        waitUntil(
            [&] {
                image = observer->capture(window);
                return seen(image) || program.state() != QProcess::Running;
            },
            testDeadline, 20ms);
        return image;
    }

    // What `look` finds (an optional) once two looks in a row, 200 ms apart, agree: a page
    // settles its layout after a view first shows, and a click must not land where a thing was a
    // moment ago.
    template <typename Look>
    static auto settled(Look look) -> decltype(look()) {
        decltype(look()) seen;
        const bool agreed = waitUntil(
            [&] {
                auto again = look();
                const bool same = again && again == seen;
                seen = std::move(again);
                return same;
            },
            testDeadline, 200ms);
        return agreed ? seen : std::nullopt;
    }

    // Where `find` sees something in what `window` shows, once it stays there.
    std::optional<QPoint> settled(const X11Observer::Window& window,
                                  const std::function<std::optional<QPoint>(const QImage&)>& find) {
        return settled([&] { return find(observer->capture(window)); });
    }

    std::optional<X11Observer::Window> waitForWindow() {
        return observer->waitForMappedWindow(
            windowTitle, 30s, [this] { return program.state() == QProcess::Running; });
    }

    // Left clicks at `at` in the window, as the mouse gives them (`count` in quick succession).
    void click(const X11Observer::Window& window, QPoint at, int count = 1) {
        pointer(window, at, 1, count);
    }

    // Turns the mouse wheel over `at` in the window by `notches`, towards the bottom.
    void scrollDown(const X11Observer::Window& window, QPoint at, int notches) {
        pointer(window, at, 5, notches);
    }

    // The program's environment but for PATH: its own home, temporary folder and X server.
    QProcessEnvironment programEnvironment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("XDG_DATA_HOME"));
        environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
        environment.insert(QStringLiteral("DISPLAY"), xvfb->display());
        environment.insert(QStringLiteral("HOME"), home.path());
        // What the program writes to its temporary folder stays in the test's folders.
        environment.insert(QStringLiteral("TMPDIR"), workingFolder.path());
        return environment;
    }

    bool waitForExit() {
        return waitUntil(&program, &QProcess::stateChanged,
                         [this] { return program.state() == QProcess::NotRunning; });
    }

    // Presses `button` at `at` in the window `count` times in quick succession.
    void pointer(const X11Observer::Window& window, QPoint at, int button, int count) {
        xdotool({"mousemove", "--window", QString::number(window.id), QString::number(at.x()),
                 QString::number(at.y()), "click", "--repeat", QString::number(count), "--delay",
                 "80", QString::number(button)});
    }

    // Moves the pointer to `at` in the window, so that what it hovered looks as at rest.
    void movePointer(const X11Observer::Window& window, QPoint at) {
        xdotool({"mousemove", "--window", QString::number(window.id), QString::number(at.x()),
                 QString::number(at.y())});
    }

    void xdotool(const QStringList& args) {
        QProcess xdotool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), xvfb->display());
        xdotool.setProcessEnvironment(environment);
        xdotool.start(QStringLiteral("xdotool"), args);
        ASSERT_TRUE(xdotool.waitForFinished(10000));
        ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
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
#ifdef ZENTROVA_RIG_FAKE_ADB_PROGRAM
    // The program under test is the Windows build, run under Wine: so is its adb.
    FakeAdb adb{FakeAdb::Program {
        QStringLiteral(ZENTROVA_RIG_FAKE_ADB_PROGRAM),
        QStringLiteral("adb.exe")
    }};
#else
    FakeAdb adb;  // in the tools folder
#endif
    QString toolsFolder;        // first on the program's PATH
    QTemporaryDir searchPath;   // the whole PATH of a program started without ADB
    QTemporaryDir emptyFolder;  // what such a program sees in the system's SDK folder
    QProcess program;
};
