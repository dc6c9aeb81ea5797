// The Windows host (zentrova_connect.exe, cross-built) under Wine on a private X server, with
// the test engine beside it. The engine's call log, a probe that looks at the window from
// another process, and the X server show what the host did.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "wait_for.h"
#include "wine_session.h"
#include "x11_display.h"

using namespace std::chrono_literals;

namespace {

// Must equal the title by which window_probe finds the window.
const QString windowTitle = QStringLiteral("ZENTROVA MDM");

// Registered while globals are initialised, before the tests run. GoogleTest owns the object and
// calls its SetUp before the first test and its TearDown after the last.
[[maybe_unused]] ::testing::Environment* const wineSession =
    ::testing::AddGlobalTestEnvironment(new WineSession);

QString probe() { return QStringLiteral(ZENTROVA_WINDOWS_TOOLS_DIR "/window_probe.exe"); }

// What window_probe sees of the host's window.
struct WindowState {
    bool visible = false;
    QRect window;
    QSize client;
    // In the client coordinates of the host's window, unlike `window`, which is in screen
    // coordinates.
    QRect child;
    // The probe reports 0, 1 or 2, where 2 stands for two or more.
    int children = 0;
    bool childHasFocus = false;
    // On screen at the child's middle, as "rrggbb".
    QString colour;
};

// Starts the probe once and parses its line. Without a host window the probe prints "no window",
// which does not match, so the result is empty.
std::optional<WindowState> windowState() {
    const ProcessResult result = runWine({probe(), QStringLiteral("state")});
    // Must follow the format in window_probe's printState. Origins may be negative, sizes may not.
    // It is static because waitForState polls this function, and the pattern then compiles once.
    static const QRegularExpression line(QStringLiteral(
        R"(visible=(\d) window=(-?\d+),(-?\d+),(\d+),(\d+) client=(\d+),(\d+) )"
        R"(child=(-?\d+),(-?\d+),(\d+),(\d+) children=(\d) focus=(\d) colour=([0-9a-f]{6}))"));
    const QRegularExpressionMatch match = line.match(QString::fromUtf8(result.output));
    if (!match.hasMatch()) return std::nullopt;
    auto number = [&match](int group) { return match.captured(group).toInt(); };
    return WindowState{number(1) == 1,
                       QRect(number(2), number(3), number(4), number(5)),
                       QSize(number(6), number(7)),
                       QRect(number(8), number(9), number(10), number(11)),
                       number(12),
                       number(13) == 1,
                       match.captured(14)};
}

// Gives each test its own copy of the program and engine, so the logs written beside them start
// empty and hold the calls of that test alone.
class WindowsHostTest : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(WineSession::isReady());
        ASSERT_TRUE(programFolder.isValid() && workingFolder.isValid());
        // A bundle of its own: the program, the test engine beside it, data\app.so.
        for (const char* file : {"zentrova_connect.exe", "zentrova_engine.dll"}) {
            ASSERT_TRUE(QFile::copy(QStringLiteral(ZENTROVA_WINDOWS_BUNDLE_DIR "/") + file,
                                    programFolder.filePath(QString::fromLatin1(file))));
        }
        ASSERT_TRUE(QDir(programFolder.path()).mkdir(QStringLiteral("data")));
        QFile module(programFolder.filePath(QStringLiteral("data/app.so")));
        // Opening for writing creates an empty file. That is enough, because the test engine
        // checks only that the module exists.
        ASSERT_TRUE(module.open(QIODevice::WriteOnly));
        observer = std::make_unique<X11Observer>(WineSession::display());
        ASSERT_TRUE(observer->connected());
    }

    // A test that stopped at a failed assertion leaves its host running. Its window carries the
    // same title, so the next test's probe could find it instead of its own.
    void TearDown() override {
        if (host.state() != QProcess::NotRunning) {
            host.kill();
            host.waitForFinished(10'000);
        }
    }

    QString program() const {
        return programFolder.filePath(QStringLiteral("zentrova_connect.exe"));
    }

    // Started from another folder than its own, as from a shortcut.
    void start(const QStringList& arguments,
               const QProcessEnvironment& environment = WineSession::environment()) {
        host.setProcessEnvironment(environment);
        host.setWorkingDirectory(workingFolder.path());
        host.start(QStringLiteral(ZENTROVA_WINE), arguments);
        ASSERT_TRUE(host.waitForStarted(10'000));
    }
    void startHost(const QStringList& arguments = {}) { start(QStringList{program()} + arguments); }

    // Polls the probe until `accept` takes the window's state, or the host ends.
    std::optional<WindowState> waitForState(const std::function<bool(const WindowState&)>& accept) {
        std::optional<WindowState> accepted;
        waitUntil(
            [&] {
                // The probe runs before the host's state is looked at, so a state that was
                // accepted in the last round still counts.
                if (const auto state = windowState(); state && accept(*state)) accepted = state;
                // Stopping when the host has ended lets a failed start show at once, with an empty
                // result, instead of after the full deadline.
                return accepted || host.state() != QProcess::Running;
            },
            wineDeadline, 200ms);
        return accepted;
    }
    std::optional<WindowState> waitUntilVisible() {
        return waitForState([](const WindowState& state) { return state.visible; });
    }

    bool waitForExit() { return host.waitForFinished(60'000); }

    // The probe only posts WM_CLOSE and returns, so the exit has to be waited for separately.
    void closeAndExpectStatusZero() {
        runWine({probe(), QStringLiteral("close")});
        ASSERT_TRUE(waitForExit());
        EXPECT_EQ(host.exitCode(), 0);
    }

    // Reads the file anew on each call, because the log grows while the host runs. A log not yet
    // written gives an empty list.
    QStringList engineLog() const {
        QFile file(programFolder.filePath(QStringLiteral("engine-calls.log")));
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Position of the first log line starting with `start`, or -1.
    qsizetype logLine(const QString& start) const {
        // The engine appends its lines in the order of the calls, so comparing two positions tells
        // which call came first.
        const QStringList lines = engineLog();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i].startsWith(start)) return i;
        }
        return -1;
    }

    // The folders are declared before the process, so they are destroyed after it and still exist
    // while it is being ended.
    QTemporaryDir programFolder;
    QTemporaryDir workingFolder;
    QProcess host;
    std::unique_ptr<X11Observer> observer;
};

TEST_F(WindowsHostTest, ShowsTheTitledWindowOnlyAfterTheFirstFrameWithTheFocusedChildFillingIt) {
    startHost();
    const auto state = waitUntilVisible();
    ASSERT_TRUE(state.has_value()) << host.readAllStandardError().toStdString();
    EXPECT_EQ(state->children, 1);
    // The child starts at the client area's origin and has its size, so no strip of the host's own
    // window shows.
    EXPECT_EQ(state->child, QRect(QPoint(0, 0), state->client));
    EXPECT_TRUE(state->childHasFocus);
    // The test engine's frame colour, 0xD03090, is what the window shows.
    EXPECT_TRUE(waitForState([](const WindowState& shown) {
                    return shown.colour == QStringLiteral("d03090");
                }).has_value());
    // Asks the X server as well, which confirms the window from outside Wine.
    EXPECT_TRUE(observer->waitForMappedWindow(windowTitle, 10s, [] { return true; }).has_value());

    // Hidden when the first frame was asked for and produced; shown by the frame's callback.
    EXPECT_GE(logLine(QStringLiteral("ZentrovaViewControllerForceRedraw; host visible=0")), 0);
    const qsizetype frame = logLine(QStringLiteral("frame produced; host visible=0"));
    const qsizetype shown = logLine(QStringLiteral("next-frame callback returned; host visible=1"));
    // Needed beside the comparison below: a missing frame line gives -1, and any position found
    // for the other line would be greater.
    EXPECT_GE(frame, 0);
    EXPECT_GT(shown, frame);
    closeAndExpectStatusZero();
}

TEST_F(WindowsHostTest, StartsTheEngineWithTheDataPathsAndRegistersTheUrlOpener) {
    startHost();
    ASSERT_TRUE(waitUntilVisible().has_value());
    closeAndExpectStatusZero();
    // The paths are relative and reach the engine with backslashes. The host was started from
    // another folder, so they are not taken from the working folder.
    EXPECT_GE(logLine(QStringLiteral("ZentrovaEngineCreate assets=data\\assets "
                                     "icu=data\\icudtl.dat module=data\\app.so argc=0")),
              0);
    const qsizetype registrar = logLine(QStringLiteral("ZentrovaEngineGetRegistrarForPlugin "));
    const qsizetype registration =
        logLine(QStringLiteral("ZentrovaUrlOpenerPluginRegisterWithRegistrar "));
    // Stops here when the line is missing, because -1 cannot serve as an index into the log below.
    ASSERT_GE(registrar, 0);
    EXPECT_GT(registration, registrar);
    // The registrar handed to the plug-in is the one asked for by the plug-in's name.
    EXPECT_EQ(engineLog()[registrar].section(QLatin1Char(' '), 1),
              engineLog()[registration].section(QLatin1Char(' '), 1));
}

TEST_F(WindowsHostTest, ClosingEndsWithStatusZeroAfterTheControllerIsDestroyed) {
    startHost();
    ASSERT_TRUE(waitUntilVisible().has_value());
    closeAndExpectStatusZero();
    const qsizetype destroyed = logLine(QStringLiteral("ZentrovaViewControllerDestroy"));
    // Written by the test engine's message hook, which outlives the controller.
    const qsizetype quit = logLine(QStringLiteral("quit message retrieved"));
    // Without this check a missing destroy line, -1, would pass the comparison that follows.
    ASSERT_GE(destroyed, 0);
    EXPECT_GT(quit, destroyed) << "the controller must be gone before the loop ends";
}

TEST_F(WindowsHostTest, WithoutTheModuleEndsWithStatusOneShowingNothingAndRunningNoLoop) {
    // With the file gone the test engine's ZentrovaViewControllerCreate returns null, which is the
    // failure the host has to handle.
    ASSERT_TRUE(QFile::remove(programFolder.filePath(QStringLiteral("data/app.so"))));
    startHost();
    ASSERT_TRUE(waitForExit());
    EXPECT_EQ(host.exitCode(), 1);
    EXPECT_EQ(observer->mappedWindowCount(), 0);
    // Shows that the host got as far as creating the controller, so status 1 does not come from an
    // earlier failure.
    EXPECT_GE(logLine(QStringLiteral("ZentrovaViewControllerCreate")), 0);
    EXPECT_EQ(logLine(QStringLiteral("message loop running")), -1);
    EXPECT_EQ(logLine(QStringLiteral("ZentrovaViewControllerForceRedraw")), -1);
    // The test engine names the module's path on the error stream when it cannot find it.
    EXPECT_TRUE(host.readAllStandardError().contains("app.so"));
}

TEST_F(WindowsHostTest, PassesArgumentsInOrderAsUtf8WithEmptyAndUnconvertibleOnesEmpty) {
    // Started by the probe, which can put a lone surrogate (\ud800) on the command line.
    const QString windowsProgram = QStringLiteral("Z:") + QDir::toNativeSeparators(program());
    // Here `host` runs the probe, which starts the real program, waits for it and ends with its
    // status. The exit code checked below is therefore still the program's.
    start({probe(), QStringLiteral("start"), windowsProgram, QStringLiteral("Z\\u00fcrich"),
           QString(), QStringLiteral("\\ud800"), QStringLiteral("\\u65e5\\u672c"),
           QStringLiteral("last")});
    ASSERT_TRUE(waitUntilVisible().has_value());
    // A second probe closes the window while the first is still waiting for the program.
    runWine({probe(), QStringLiteral("close")});
    ASSERT_TRUE(waitForExit());
    EXPECT_EQ(host.exitCode(), 0);

    QStringList arguments;
    for (const QString& line : engineLog()) {
        if (line.startsWith(QStringLiteral("argument "))) arguments << line;
    }
    // A lone surrogate has no UTF-8 form, so argument 2 arrives empty. It keeps its place all the
    // same, and the Japanese text stays argument 3.
    const QStringList expected{QStringLiteral("argument 0=Zürich"), QStringLiteral("argument 1="),
                               QStringLiteral("argument 2="), QStringLiteral("argument 3=日本"),
                               QStringLiteral("argument 4=last")};
    // Compared as std::string because GoogleTest prints that as readable text when the lists
    // differ.
    EXPECT_EQ(arguments.join(QLatin1Char('\n')).toStdString(),
              expected.join(QLatin1Char('\n')).toStdString());
}

TEST_F(WindowsHostTest, FontChangeReloadsTheEngineFontsAndDpiChangeMovesToTheSuggestedRectangle) {
    startHost();
    ASSERT_TRUE(waitUntilVisible().has_value());

    runWine({probe(), QStringLiteral("fontchange")});
    // No waiting is needed: the probe sends WM_FONTCHANGE with SendMessageW, which returns after
    // the host has handled it.
    EXPECT_GE(logLine(QStringLiteral("ZentrovaEngineReloadSystemFonts")), 0);

    // Differs from what scaling would give: 1280 by 720 at 120 DPI is 1600 by 900. A host that
    // computed its own size instead of taking the suggestion would fail.
    const QRect suggested(40, 50, 1500, 800);
    runWine({probe(), QStringLiteral("dpichanged"), QString::number(suggested.x()),
             QString::number(suggested.y()), QString::number(suggested.width()),
             QString::number(suggested.height())});
    // Polled, because the probe only posts its request to the engine's view and returns before the
    // window has moved.
    const auto moved =
        waitForState([&suggested](const WindowState& state) { return state.window == suggested; });
    ASSERT_TRUE(moved.has_value()) << "the window did not move to the suggested rectangle";
    // The child follows the new client area.
    EXPECT_EQ(moved->child, QRect(QPoint(0, 0), moved->client));
    closeAndExpectStatusZero();
}

const QString personalizeKey =
    QStringLiteral("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize");

// Wine does not draw the title-bar attribute: a stand-in dwmapi.dll beside the host records the
// calls the host makes, with the window's title and visibility at the time.
TEST_F(WindowsHostTest, ThemesTheTitleBarAtCreationAndAgainOnAColourChange) {
    // The registry outlives a single test, so the starting value is set here and not assumed.
    setRegistryValue(personalizeKey, QStringLiteral("AppsUseLightTheme"), 1);
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZENTROVA_WINDOWS_TOOLS_DIR "/dwmapi.dll"),
                            programFolder.filePath(QStringLiteral("dwmapi.dll"))));
    QProcessEnvironment environment = WineSession::environment();
    environment.insert(
        QStringLiteral("WINEDLLOVERRIDES"),
        environment.value(QStringLiteral("WINEDLLOVERRIDES")) + QStringLiteral(";dwmapi=n"));
    start({program()}, environment);
    ASSERT_TRUE(waitUntilVisible().has_value()) << host.readAllStandardError().toStdString();
    const auto dwmCalls = [this] {
        QFile file(programFolder.filePath(QStringLiteral("dwm-calls.log")));
        if (!file.open(QIODevice::ReadOnly)) return QStringList();
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    // Light mode: the dark-mode attribute off, set on the titled window before it shows.
    const QString atCreation = QStringLiteral("title=ZENTROVA MDM visible=0 attribute 20 = 0");
    // Comparing the whole list also fails the test if the host sets the attribute more than once.
    EXPECT_EQ(dwmCalls(), QStringList{atCreation});

    // The user switches to dark mode; the system announces the colour change.
    setRegistryValue(personalizeKey, QStringLiteral("AppsUseLightTheme"), 0);
    // Sent with SendMessageW, so the host's second call is already in the log when the probe
    // returns.
    runWine({probe(), QStringLiteral("colourchange")});
    EXPECT_EQ(
        dwmCalls(),
        (QStringList{atCreation, QStringLiteral("title=ZENTROVA MDM visible=1 attribute 20 = 1")}));
    closeAndExpectStatusZero();
}

struct DpiCase {
    int dpi;
    QRect window;
};

class WindowsHostDpiTest : public WindowsHostTest, public ::testing::WithParamInterface<DpiCase> {
protected:
    // The DPI setting outlasts the test that made it, so the standard value is restored once,
    // after the last case, for the suites that follow.
    static void TearDownTestSuite() { setDpi(96); }
};

TEST_P(WindowsHostDpiTest, ScalesOriginAndSizeToTheMonitorDpi) {
    // Set before the host starts, because the window's first rectangle is what is measured.
    setDpi(GetParam().dpi);
    startHost();
    const auto state = waitUntilVisible();
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->window, GetParam().window);
    closeAndExpectStatusZero();
}

// The base is 10,10 with 1280 by 720 at 96 DPI. At 120 the factor is 1.25: the size becomes 1600
// by 900, and the origin 12.5 is cut to 12. At 144 the factor is 1.5, which gives 15, 1920 and
// 1080.
INSTANTIATE_TEST_SUITE_P(Dpi, WindowsHostDpiTest,
                         ::testing::Values(DpiCase{96, QRect(10, 10, 1280, 720)},
                                           DpiCase{120, QRect(12, 12, 1600, 900)},
                                           DpiCase{144, QRect(15, 15, 1920, 1080)}),
                         [](const auto& info) { return "Dpi" + std::to_string(info.param.dpi); });

struct ThemeCase {
    const char* name;
    // Empty means that the registry value does not exist, which is a case of its own and not the
    // same as 0.
    std::optional<int> appsUseLightTheme;
    const char* expected;
};

class TitleBarThemeTest : public ::testing::TestWithParam<ThemeCase> {};

// Wine does not draw the attribute, so the probe records the call the host's theme would make.
TEST_P(TitleBarThemeTest, SetsTheDarkModeAttributeFromAppsUseLightTheme) {
    // Checked here because this suite does not use the host fixture and its SetUp.
    ASSERT_TRUE(WineSession::isReady());
    const QString value = QStringLiteral("AppsUseLightTheme");
    if (GetParam().appsUseLightTheme) {
        setRegistryValue(personalizeKey, value, *GetParam().appsUseLightTheme);
    } else {
        // Removes what an earlier case or test may have left, so that the value is really missing.
        deleteRegistryValue(personalizeKey, value);
    }
    const ProcessResult result =
        runWine({QStringLiteral(ZENTROVA_WINDOWS_TOOLS_DIR "/title_bar_theme_probe.exe")});
    EXPECT_EQ(result.output.trimmed(), QByteArray(GetParam().expected));
}

// The attribute is the inverse of the setting: 0 asks for dark and gives 1, while 1 and 2 both
// give 0. With no value the attribute call is not made, and the probe prints "unchanged".
INSTANTIATE_TEST_SUITE_P(AppsUseLightTheme, TitleBarThemeTest,
                         ::testing::Values(ThemeCase{"Zero", 0, "attribute 20 = 1"},
                                           ThemeCase{"One", 1, "attribute 20 = 0"},
                                           ThemeCase{"OtherValue", 2, "attribute 20 = 0"},
                                           ThemeCase{"Missing", std::nullopt, "unchanged"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The resources as windres reads them back from the built program.
class ProgramResourcesTest : public ::testing::Test {
protected:
    // Has windres turn the built program's resources back into rc text, so the tests check what
    // was linked in and not the source script.
    static QString dump() {
        QProcess windres;
        windres.start(QStringLiteral(ZENTROVA_WINDRES),
                      {QStringLiteral("-i"),
                       QStringLiteral(ZENTROVA_WINDOWS_BUNDLE_DIR "/zentrova_connect.exe"),
                       QStringLiteral("-O"), QStringLiteral("rc")});
        windres.waitForFinished(60'000);
        // Quotes inside rc strings are doubled.
        return QString::fromUtf8(windres.readAllStandardOutput())
            .replace(QStringLiteral("\"\""), QStringLiteral("\""));
    }
};

TEST_F(ProgramResourcesTest, VersionResourceHoldsTheProgramsVersionAndNames) {
    const QString resources = dump();
    // The version and build number the build was configured with, as "1.0.4+10".
    const QString versionText = QStringLiteral(ZENTROVA_VERSION "+%1").arg(ZENTROVA_BUILD_NUMBER);
    // For version 1.0.4 and build 10 this is "FILEVERSION 1, 0, 4, 10", the numeric form beside
    // the text form "1.0.4+10".
    const QString fileVersion = QStringLiteral("FILEVERSION %1, %2, %3, %4")
                                    .arg(ZENTROVA_VERSION_MAJOR)
                                    .arg(ZENTROVA_VERSION_MINOR)
                                    .arg(ZENTROVA_VERSION_PATCH)
                                    .arg(ZENTROVA_BUILD_NUMBER);
    for (const QString& expected :
         {fileVersion, "VALUE \"FileVersion\", \"" + versionText + "\"",
          "VALUE \"ProductVersion\", \"" + versionText + "\"",
          QStringLiteral("VALUE \"FileDescription\", \"ZENTROVA MDM\""),
          QStringLiteral("VALUE \"ProductName\", \"ZENTROVA MDM\""),
          QStringLiteral("VALUE \"InternalName\", \"zentrova_connect\""),
          QStringLiteral("VALUE \"OriginalFilename\", \"zentrova_connect.exe\"")}) {
        EXPECT_TRUE(resources.contains(expected)) << expected.toStdString();
    }
    for (const char* maker : {"CompanyName", "LegalCopyright"}) {
        const QRegularExpression filled(QStringLiteral("VALUE \"%1\", \"[^\"]+\"").arg(maker));
        EXPECT_TRUE(resources.contains(filled)) << maker;
    }
}

TEST_F(ProgramResourcesTest, ManifestRunsAsInvokerPerMonitorV2OnWindows10) {
    const QString resources = dump();
    // With asInvoker the program runs with the rights of whoever starts it and does not ask for
    // elevation.
    EXPECT_TRUE(resources.contains(QStringLiteral("level=\"asInvoker\"")))
        << resources.toStdString();
    // The angle brackets make this the element's whole content, so a list with a fallback mode
    // would not match.
    EXPECT_TRUE(resources.contains(QStringLiteral(">PerMonitorV2<")));
    // The documented identifier of Windows 10 (and 11) in supportedOS.
    EXPECT_TRUE(resources.contains(
        QStringLiteral("supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"")));
}

TEST_F(ProgramResourcesTest, IconResource101HoldsOneImage) {
    // A group icon's header: reserved 0, type 1 (icon), number of images.
    const QRegularExpression group(
        QStringLiteral(R"(101 14 /\* RT_GROUP_ICON \*/\s+BEGIN\s+0, 1, (\d+),)"));
    // Resource type 14 is a group icon. The pattern skips the two header numbers 0 and 1 and
    // captures the third, the image count.
    const QRegularExpressionMatch match = group.match(dump());
    ASSERT_TRUE(match.hasMatch()) << "no group icon 101";
    EXPECT_EQ(match.captured(1), QStringLiteral("1"));
}

}  // namespace
