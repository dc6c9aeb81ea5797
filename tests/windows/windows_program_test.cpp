// The shipped Windows program (the cross build's bundle: the Win32 host, the Qt engine, the
// application module, Qt's DLLs) under Wine on a private X server, driven as a technician drives
// it with real X input: the guide in the host's window, the device list from a fake adb.exe found
// on the search path, a device provisioned to the success card, its row in the provisioning
// record under the Windows support folder; the update check and the platform-tools download over
// Windows' own TLS, through the Windows user's proxy setting, at loopback HTTPS servers whose
// test CA the prefix trusts; zentrova_provision.exe and its Ctrl-C.
#include <signal.h>

#include <QDataStream>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "connect_proxy.h"
#include "https_test_server.h"
#include "program_rig.h"
#include "provisioning_device.h"
#include "wine_session.h"
#include "zip_builder.h"

namespace {

using namespace ProvisioningDevice;

[[maybe_unused]] ::testing::Environment* const wineSession =
    ::testing::AddGlobalTestEnvironment(new WineSession);

// The Windows users' folders of the prefix, where each has its support folder.
QString usersFolder() { return WineSession::prefix() + QStringLiteral("/drive_c/users"); }

// The Windows build of the fake adb, as adb.exe.
const FakeAdb::Program windowsAdb{QStringLiteral(ZENTROVA_RIG_FAKE_ADB_PROGRAM),
                                  QStringLiteral("adb.exe")};

QString toolsFile(const char* name) {
    return QStringLiteral(ZENTROVA_WINDOWS_TOOLS_DIR "/") + QString::fromLatin1(name);
}

// `path` of this machine as Windows programs of the prefix name it.
QString windowsPath(const QString& path) {
    return QStringLiteral("Z:") + QString(path).replace(u'/', u'\\');
}

// The Windows user of the prefix (its name is the Linux user's).
QString userFolder() {
    const QDir users(usersFolder());
    for (const QString& name : users.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (name != QStringLiteral("Public")) return users.filePath(name);
    }
    return {};
}

// The program's support folder under the Windows user's roaming application data.
QString supportFolder() {
    return userFolder() + QStringLiteral("/AppData/Roaming/Morvell/ZENTROVA MDM");
}

// The prefix trusts the CA of `certificates`, as an administrator adds a company's CA to a
// technician's machine.
void trustAuthority(const TestCertificates& certificates) {
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("authority.cer")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(certificates.authority.toDer()) > 0);
    file.close();
    const ProcessResult added =
        runWine({toolsFile("trust_authority.exe"), windowsPath(file.fileName())});
    ASSERT_EQ(added.exitCode, 0) << added.errors.toStdString();
}

const QString connectionsKey = QStringLiteral(
    "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections");
const QString connectionSettings = QStringLiteral("DefaultConnectionSettings");

// The Windows user's "Use a proxy server" setting naming `proxy`, as Windows keeps it: a version,
// a counter, the flags (direct connections and a proxy), then the proxy's host:port and an empty
// bypass list, each after its length.
void useProxy(const QUrl& proxy) {
    const QByteArray server = (proxy.host() + u':' + QString::number(proxy.port())).toLatin1();
    QByteArray settings;
    QDataStream out(&settings, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint32(0x46) << quint32(1) << quint32(0x3) << quint32(server.size());
    out.writeRawData(server.constData(), int(server.size()));
    out << quint32(0) << quint32(0);
    settings.append(32, '\0');
    setRegistryValue(connectionsKey, connectionSettings, settings);
}

// Wine's own where.exe is a stub that finds nothing; the prefix gets one that searches PATH as
// Windows' does, so that the program's search for adb.exe is the one a technician's machine
// makes. Wine runs it in place of its own only when told to (wineProgramEnvironment).
void installWhere() {
    const QString target =
        WineSession::prefix() + QStringLiteral("/drive_c/windows/system32/where.exe");
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(toolsFile("where.exe"), target));
}

// Wine's environment for a program of the bundle: `searchFolder` first on its search path, and
// the where.exe of installWhere.
QProcessEnvironment wineProgramEnvironment(const QString& searchFolder) {
    QProcessEnvironment environment = WineSession::environment();
    environment.insert(QStringLiteral("WINEPATH"), windowsPath(searchFolder));
    environment.insert(
        QStringLiteral("WINEDLLOVERRIDES"),
        environment.value(QStringLiteral("WINEDLLOVERRIDES")) + QStringLiteral(";where.exe=n"));
    return environment;
}

// The program's diagnostic log in the prefix's support folder, for the messages of a failure.
std::string diagnosticLog() {
    QDirIterator found(usersFolder(), {QStringLiteral("diagnostic.log")}, QDir::Files,
                       QDirIterator::Subdirectories);
    if (!found.hasNext()) return "no diagnostic log";
    QFile file(found.next());
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "unreadable";
}

// The support folders of every Windows user of the prefix go: each test starts without a record.
void removeSupportFolders() {
    QDirIterator folders(usersFolder(), {QStringLiteral("Morvell")}, QDir::Dirs,
                         QDirIterator::Subdirectories);
    QStringList found;
    while (folders.hasNext()) found << folders.next();
    for (const QString& folder : found) QDir(folder).removeRecursively();
}

// A host of the build's (the one `location` names) at a loopback HTTPS server, reached through
// the Windows user's proxy setting, its test CA trusted by the prefix once set up; the setting
// goes with it.
struct LoopbackHost {
    explicit LoopbackHost(const QString& location) : url(location) {}
    ~LoopbackHost() { deleteRegistryValue(connectionsKey, connectionSettings); }

    void setUp() {
        ASSERT_TRUE(certificates.isValid()) << "the openssl command is needed";
        trustAuthority(certificates);
        useProxy(proxy.url());
    }

    const QUrl url;
    const QString authority = url.host() + u':' + QString::number(url.port(443));
    const TestCertificates certificates = TestCertificates::issuedFor(url.host());
    HttpsTestServer server{certificates.server, certificates.serverKey};
    ConnectProxy proxy{authority, server.serverPort()};
};

// The build's update host, announcing `version`.
struct UpdateEndpoint : LoopbackHost {
    explicit UpdateEndpoint(const QByteArray& version)
        : LoopbackHost(QStringLiteral(ZENTROVA_UPDATE_HOST)) {
        document.body = R"({"version":")" + version + R"(","download_url":"https://)" +
                        url.host().toUtf8() + R"(/setup.exe"})";
        document.contentType = "application/json";
        server.routes.insert(QStringLiteral("/api/version.json"), document);
    }

    CannedResponse document;
};

class WindowsProgramTest : public ProgramRig {
protected:
    void SetUp() override {
        ASSERT_TRUE(WineSession::isReady());
        ProgramRig::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        installWhere();
        removeSupportFolders();
    }

    void TearDown() override {
        ProgramRig::TearDown();
        // Whatever the program left running in the prefix (adb.exe runs, Wine's own helpers)
        // goes with the test; the next one starts on its own X server.
        WineSession::stopServer();
    }

    // The program under Wine, its search path beginning with the fake adb's folder.
    void start(const QString& bundle) override { startSearching(bundle, toolsFolder); }

    // The program under Wine, its search path beginning with `searchFolder`.
    void startSearching(const QString& bundle, const QString& searchFolder) {
        QProcessEnvironment environment = ProgramRig::programEnvironment();
        environment.insert(wineProgramEnvironment(searchFolder));
        environment.insert(QStringLiteral("DISPLAY"), xvfb->display());
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(workingFolder.path());
        program.start(QStringLiteral(ZENTROVA_WINE),
                      {bundle + QStringLiteral("/zentrova_connect.exe")});
        ASSERT_TRUE(program.waitForStarted(10'000)) << program.errorString().toStdString();
    }

    // What window_probe sees of the host's window: "visible=1 window=x,y,w,h client=..."
    QString probeState() {
        return QString::fromUtf8(runWine({toolsFile("window_probe.exe"), QStringLiteral("state")},
                                         program.processEnvironment())
                                     .output);
    }
};

TEST_F(WindowsProgramTest, ShowsTheGuideInTheHostWindowAtItsSizeWithTheBrandButton) {
    start(QStringLiteral(ZENTROVA_BUNDLE_DIR));
    window = waitForWindow();
    ASSERT_TRUE(window.has_value()) << program.readAllStandardError().toStdString();
    // The host's window at 96 DPI: origin (10, 10), 1280 x 720, the engine's view its only
    // child, filling it.
    const QString state = probeState();
    EXPECT_TRUE(state.contains(QStringLiteral("visible=1 window=10,10,1280,720 ")))
        << state.toStdString();
    EXPECT_TRUE(state.contains(QStringLiteral(" children=1 "))) << state.toStdString();
    // "Continue to Device Selection": the brand-coloured button alone in the bottom bar's left
    // half, the guide's only action.
    const QRect bar(0, window->geometry.height() - 90, window->geometry.width() / 2, 90);
    const auto button = waitForColour(brand, bar);
    ASSERT_TRUE(button.has_value()) << "no brand-coloured button in the bottom bar";
    EXPECT_GE(button->width(), 150);
}

struct DpiCase {
    int dpi;
    QRect window;
};

class WindowsProgramDpiTest : public WindowsProgramTest,
                              public ::testing::WithParamInterface<DpiCase> {
protected:
    void SetUp() override {
        WindowsProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // A screen that holds the largest window with its frame.
        observer.reset();
        xvfb = std::make_unique<XvfbServer>(QSize(2560, 1440));
        observer = std::make_unique<X11Observer>(xvfb->display());
        ASSERT_TRUE(observer->connected());
    }

    static void TearDownTestSuite() { setDpi(96); }
};

// The host's window and the engine's view in it at the monitor's scale: the whole page grows
// with it, down to the guide's button in the bottom bar.
TEST_P(WindowsProgramDpiTest, ShowsTheGuideScaledToTheMonitorDpi) {
    setDpi(GetParam().dpi);
    const double scale = GetParam().dpi / 96.0;
    start(QStringLiteral(ZENTROVA_BUNDLE_DIR));
    window = waitForWindow();
    ASSERT_TRUE(window.has_value()) << program.readAllStandardError().toStdString();
    const QRect expected = GetParam().window;
    const QString state = probeState();
    EXPECT_TRUE(state.contains(QStringLiteral("visible=1 window=%1,%2,%3,%4 ")
                                   .arg(expected.x())
                                   .arg(expected.y())
                                   .arg(expected.width())
                                   .arg(expected.height())))
        << state.toStdString();
    EXPECT_TRUE(state.contains(QStringLiteral(" children=1 "))) << state.toStdString();
    const int barHeight = int(90 * scale);
    const QRect bar(0, window->geometry.height() - barHeight, window->geometry.width() / 2,
                    barHeight);
    const auto button = waitForColour(brand, bar);
    ASSERT_TRUE(button.has_value()) << "no brand-coloured button in the bottom bar";
    EXPECT_GE(button->width(), int(150 * scale));
}

INSTANTIATE_TEST_SUITE_P(Dpi, WindowsProgramDpiTest,
                         ::testing::Values(DpiCase{120, QRect(12, 12, 1600, 900)},
                                           DpiCase{144, QRect(15, 15, 1920, 1080)}),
                         [](const auto& info) { return "Dpi" + std::to_string(info.param.dpi); });

TEST_F(WindowsProgramTest, ProvisionsADeviceFromAFakeAdbOnTheSearchPathToTheSuccessCard) {
    adb.on({"devices"}, {.stdOut = "List of devices attached\n" + serial.toUtf8() + "\tdevice\n"});
    answerTheSequence(adb);
    waitForWindowAndLeaveTheGuide();
    const auto tile = waitForColour(QColor(0xC8F0D8), std::nullopt, wineDeadline);
    ASSERT_TRUE(tile.has_value()) << "no device card\n" << diagnosticLog();
    clickAt(tile->center());
    ASSERT_TRUE(clickPrimaryButton(true)) << "Next";
    // The run ends with its row in the Windows support folder, and the success card, which spans
    // the body unlike the step tiles of its tint, across the window's middle.
    std::optional<RecordFile> record;
    EXPECT_TRUE(waitUntil(
        [&] {
            record = RecordFile::findUnder(usersFolder());
            return record && record->rows.size() == 1;
        },
        wineDeadline))
        << "no provisioning record under the Windows users' folders\n"
        << diagnosticLog();
    ASSERT_TRUE(record && record->rows.size() == 1);
    EXPECT_EQ(record->rows[0].mid(2, 3), (QStringList{serial, imei, QStringLiteral("success")}));
    const QSize size = window->geometry.size();
    const auto card = waitForColour(successTint, QRect(size.width() / 2 - 1, 0, 3, size.height()));
    ASSERT_TRUE(card.has_value()) << "no success card";
    const auto across =
        boundsOfColour(screen(), QRect(0, card->center().y(), size.width(), 1), successTint, 2);
    ASSERT_TRUE(across.has_value());
    EXPECT_GT(across->width(), size.width() / 2);

    QStringList found;
    for (const QStringList& args : adb.invocations()) found << args.join(u' ');
    EXPECT_TRUE(found.contains(QStringLiteral("devices")));
    EXPECT_TRUE(found.contains(onDevice({"reboot"}).join(u' '))) << found.join(u'\n').toStdString();
}

TEST_F(WindowsProgramTest, ANewerReleaseShowsOnlyTheUpdateScreen) {
    UpdateEndpoint endpoint("99.0.0");
    endpoint.setUp();
    if (HasFatalFailure()) return;

    start(QStringLiteral(ZENTROVA_BUNDLE_DIR));
    window = waitForWindow();
    ASSERT_TRUE(window.has_value()) << program.readAllStandardError().toStdString();
    // The update screen's 80 x 80 download tile, and nothing of the guide behind it.
    const auto tile = waitForColour(QColor(0xC8F0D8), std::nullopt, wineDeadline);
    ASSERT_TRUE(tile.has_value()) << "no update screen; tunnels asked for: "
                                  << endpoint.proxy.requestedAuthorities.join(u' ').toStdString()
                                  << "\n"
                                  << diagnosticLog();
    EXPECT_GE(tile->width(), 70);
    EXPECT_GE(tile->height(), 70);
    const QImage shown = screen();
    EXPECT_FALSE(findRun(shown, brand, 150, QRect(0, shown.height() - 90, shown.width() / 2, 90))
                     .has_value())
        << "the guide's Continue to Device Selection";
    EXPECT_EQ(endpoint.server.requestedPaths, QStringList{QStringLiteral("/api/version.json")});
    EXPECT_EQ(endpoint.proxy.requestedAuthorities, QStringList{endpoint.authority});
}

TEST_F(WindowsProgramTest, DownloadsTheWindowsPlatformToolsIntoTheSupportFolderAndListsWithThem) {
    LoopbackHost downloads(QStringLiteral(ZENTROVA_PLATFORM_TOOLS_URL));
    FakeAdb packed(windowsAdb);
    packed.on({"devices"},
              {.stdOut = "List of devices attached\n" + serial.toUtf8() + "\tdevice\n"});
    downloads.server.response.body =
        makeZip(QList<ZipEntry>{{"platform-tools/", {}, 0755u}} +
                fakeAdbEntries(QStringLiteral("platform-tools/"), packed) +
                QList<ZipEntry>{{"platform-tools/AdbWinApi.dll", "MZ AdbWinApi", 0644u},
                                {"platform-tools/AdbWinUsbApi.dll", "MZ AdbWinUsbApi", 0644u}});
    // The connection stays open after the archive, as Google's download servers keep theirs:
    // under Wine, TLS through Windows' own stack loses the end of a large body that the server
    // follows at once with its close.
    downloads.server.response.keepOpen = true;
    downloads.setUp();
    if (HasFatalFailure()) return;

    // No adb.exe anywhere: not on the search path, not in a folder the program looks in.
    QTemporaryDir nothing;
    startSearching(QStringLiteral(ZENTROVA_BUNDLE_DIR), nothing.path());
    window = waitForWindow();
    ASSERT_TRUE(window.has_value()) << program.readAllStandardError().toStdString();
    ASSERT_TRUE(clickPrimaryButton(false)) << "Continue to Device Selection";
    ASSERT_TRUE(waitForColour(QColor(0xFEF3C7), std::nullopt, wineDeadline).has_value())
        << "no ADB missing panel\n"
        << diagnosticLog();
    // The panel's one filled button, above the bottom bar.
    const auto download = settled(*window, [](const QImage& shown) {
        return findRun(shown, brand, 100, QRect(0, 0, shown.width(), shown.height() - 90));
    });
    ASSERT_TRUE(download.has_value()) << "no Download ADB button";
    clickAt(*download);

    const auto card = waitForColour(QColor(0xC8F0D8), std::nullopt, 90s);
    EXPECT_TRUE(card.has_value()) << "no device card after the download\n" << diagnosticLog();
    EXPECT_EQ(
        downloads.server.requestedPaths,
        QStringList{downloads.url.path() + QStringLiteral("/platform-tools-latest-windows.zip")});
    const QDir unpacked(supportFolder() + QStringLiteral("/platform-tools"));
    for (const char* name : {"adb.exe", "AdbWinApi.dll", "AdbWinUsbApi.dll"}) {
        EXPECT_TRUE(unpacked.exists(QString::fromLatin1(name))) << name;
    }
    QList<QStringList> ran;
    for (const auto& run : FakeAdb::invocationRecordsIn(unpacked.path())) ran.append(run.args);
    EXPECT_TRUE(ran.contains(QStringList{QStringLiteral("devices")}))
        << "the devices were read with the downloaded adb.exe";
}

// zentrova_provision.exe under Wine as a script runs it, a fake adb.exe on its search path.
class WindowsTerminalTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(WineSession::isReady());
        installWhere();
        removeSupportFolders();
    }
    void TearDown() override { WineSession::stopServer(); }

    ProcessResult provision(const QStringList& arguments) {
        return runWine(
            QStringList{QStringLiteral(ZENTROVA_BUNDLE_DIR "/zentrova_provision.exe")} + arguments,
            wineProgramEnvironment(adb.folder()));
    }

    static QList<QJsonObject> jsonLines(const QByteArray& output) {
        QList<QJsonObject> objects;
        for (const QByteArray& line : output.split('\n')) {
            if (line.trimmed().isEmpty()) continue;
            objects.append(QJsonDocument::fromJson(line.trimmed()).object());
        }
        return objects;
    }

    FakeAdb adb{windowsAdb};
};

TEST_F(WindowsTerminalTest, ListsTheDevicesAsJsonAndProvisionsAllToARecordedSuccess) {
    adb.on({"devices"}, {.stdOut = "List of devices attached\n" + serial.toUtf8() +
                                   "\tdevice\nZX1\tunauthorized\n"});
    answerTheSequence(adb);

    const ProcessResult listed = provision({QStringLiteral("devices"), QStringLiteral("--json")});
    EXPECT_EQ(listed.exitCode, 0) << listed.errors.toStdString() << diagnosticLog();
    const QJsonArray devices = QJsonDocument::fromJson(listed.output).array();
    ASSERT_EQ(devices.size(), 2) << listed.output.toStdString();
    EXPECT_EQ(devices[0].toObject().value(QStringLiteral("serial")).toString(), serial);
    EXPECT_EQ(devices[0].toObject().value(QStringLiteral("status")).toString(),
              QStringLiteral("online"));
    EXPECT_EQ(devices[1].toObject().value(QStringLiteral("status")).toString(),
              QStringLiteral("unauthorized"));

    const ProcessResult run =
        provision({QStringLiteral("run"), QStringLiteral("--all"), QStringLiteral("--json")});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QList<QJsonObject> steps = jsonLines(run.output);
    ASSERT_FALSE(steps.isEmpty()) << run.output.toStdString();
    EXPECT_EQ(steps.last().value(QStringLiteral("step")).toString(), QStringLiteral("success"));
    EXPECT_EQ(steps.last().value(QStringLiteral("imei")).toString(), imei);
    const auto record = RecordFile::findUnder(usersFolder());
    ASSERT_TRUE(record.has_value());
    ASSERT_EQ(record->rows.size(), 1);
    EXPECT_EQ(record->rows[0].mid(2, 3), (QStringList{serial, imei, QStringLiteral("success")}));
}

TEST_F(WindowsTerminalTest, ADeviceThatRefusesTheOwnerFailsTheRunWithStatusOne) {
    adb.on({"devices"}, {.stdOut = "List of devices attached\n" + serial.toUtf8() + "\tdevice\n"});
    answerTheSequence(adb);
    adb.on(
        onDevice({"shell", "dpm", "set-device-owner"}),
        {.exitCode = 255,
         .stdErr = "java.lang.IllegalStateException: Not allowed to set the device owner because "
                   "there are already some accounts on the device\n"});
    const ProcessResult run =
        provision({QStringLiteral("run"), QStringLiteral("--all"), QStringLiteral("--json")});
    EXPECT_EQ(run.exitCode, 1) << run.errors.toStdString();
    const QList<QJsonObject> steps = jsonLines(run.output);
    ASSERT_FALSE(steps.isEmpty());
    EXPECT_EQ(steps.last().value(QStringLiteral("step")).toString(), QStringLiteral("error"));
}

bool copyFolder(const QString& from, const QString& to) {
    if (!QDir().mkpath(to)) return false;
    const QDir source(from);
    for (const QFileInfo& entry :
         source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir() ? !copyFolder(entry.filePath(), target)
                          : !QFile::copy(entry.filePath(), target)) {
            return false;
        }
    }
    return true;
}

// Ctrl-C in the console reaches the program as Windows' console control event (Wine turns the
// terminal's SIGINT into it): the first waits for the running device, a second ends the run and
// records it as interrupted.
TEST_F(WindowsTerminalTest, ASecondCtrlCEndsTheRunAndRecordsItInterrupted) {
    adb.on({"devices"}, {.stdOut = "List of devices attached\n" + serial.toUtf8() + "\tdevice\n"});
    answerTheSequence(adb);
    adb.on(onDevice({"install"}), {.hang = true});
    QProcess program;
    program.setProcessEnvironment(wineProgramEnvironment(adb.folder()));
    program.start(QStringLiteral(ZENTROVA_WINE),
                  {QStringLiteral(ZENTROVA_BUNDLE_DIR "/zentrova_provision.exe"),
                   QStringLiteral("run"), serial, QStringLiteral("--json")});
    QByteArray output;
    QByteArray errors;
    const auto waitFor = [&](const QByteArray& text, const QByteArray& in) {
        return waitUntil(
            [&] {
                output += program.readAllStandardOutput();
                errors += program.readAllStandardError();
                return in.contains(text);
            },
            wineDeadline);
    };
    ASSERT_TRUE(waitFor("\"installingApk\"", output))
        << output.toStdString() << errors.toStdString();

    ::kill(pid_t(program.processId()), SIGINT);
    ASSERT_TRUE(waitFor("waiting for 1 running", errors)) << errors.toStdString();
    ::kill(pid_t(program.processId()), SIGINT);
    ASSERT_TRUE(program.waitForFinished(60'000)) << errors.toStdString();
    output += program.readAllStandardOutput();
    EXPECT_EQ(program.exitCode(), 1) << errors.toStdString();
    const QList<QJsonObject> steps = jsonLines(output);
    ASSERT_FALSE(steps.isEmpty());
    EXPECT_EQ(steps.last().value(QStringLiteral("step")).toString(), QStringLiteral("interrupted"));
    const auto record = RecordFile::findUnder(usersFolder());
    ASSERT_TRUE(record.has_value());
    ASSERT_EQ(record->rows.size(), 1);
    EXPECT_EQ(record->rows[0].mid(2, 4),
              (QStringList{serial, QString(), QStringLiteral("interrupted"),
                           QStringLiteral("installingApk")}));
}

// The program installed deeper than Windows' old 260-character path limit: the update check's
// helper still finds its request module beside it, and answers byte for byte.
TEST_F(WindowsTerminalTest, TheUpdateHelperAnswersFromAFolderDeeperThanMaxPath) {
    UpdateEndpoint endpoint("99.0.0");
    endpoint.setUp();
    if (HasFatalFailure()) return;
    QTemporaryDir base;
    QString deep = base.path();
    while (deep.size() < 300) deep += QStringLiteral("/Zentrova MDM Staging Bench");
    ASSERT_TRUE(copyFolder(QStringLiteral(ZENTROVA_BUNDLE_DIR), deep));
    const QString location = endpoint.url.toString() + QStringLiteral("/api/version.json");

    const ProcessResult fetched =
        runWine({windowsPath(deep + QStringLiteral("/zentrova_update_fetch.exe")), location});
    EXPECT_GT(windowsPath(deep).size(), 300);
    EXPECT_EQ(fetched.exitCode, 0) << fetched.errors.toStdString();
    // Byte for byte: the type, a line feed, the body.
    EXPECT_EQ(fetched.output, "application/json\n" + endpoint.document.body);
}

struct LocatorCase {
    const char* name;
    // The folder adb.exe is put in, given the folder of the program that runs.
    QString (*folder)(const QString& programFolder);
    // LOCALAPPDATA redirected away from USERPROFILE's AppData\Local, as a domain's folder
    // redirection does, so that each variable's rule is seen on its own.
    bool localAppDataRedirected = false;
};

// The Windows user's folder in the prefix as Windows names it.
QString windowsUserFolder() {
    return QStringLiteral("C:\\users\\") + QFileInfo(userFolder()).fileName();
}

// Where LOCALAPPDATA points when redirected.
QString redirectedLocalAppData() { return userFolder() + QStringLiteral("/Redirected/Local"); }

// LOCALAPPDATA of the Windows user's next programs, as Windows sets it at logon.
void setLocalAppData(const QString& windowsFolder) {
    setRegistryValue(QStringLiteral("HKCU\\Volatile Environment"), QStringLiteral("LOCALAPPDATA"),
                     windowsFolder);
}

// Where zentrova_provision.exe finds adb.exe with nothing on its search path (Wine's own
// where.exe finds nothing): beside it, under the SDK folders of the Windows user and of the
// programs, in its support folder.
class WindowsLocatorTest : public ::testing::TestWithParam<LocatorCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(WineSession::isReady());
        ASSERT_TRUE(programCopy.isValid());
        removeSupportFolders();
        // A program folder of its own, so that what is put beside the program goes with it.
        ASSERT_TRUE(copyFolder(QStringLiteral(ZENTROVA_BUNDLE_DIR), programCopy.path()));
        if (GetParam().localAppDataRedirected) {
            setLocalAppData(windowsUserFolder() + QStringLiteral("\\Redirected\\Local"));
        }
    }

    void TearDown() override {
        if (GetParam().localAppDataRedirected) {
            setLocalAppData(windowsUserFolder() + QStringLiteral("\\AppData\\Local"));
        }
        WineSession::stopServer();
        for (const QString& sdk :
             {userFolder() + QStringLiteral("/AppData/Local/Android"),
              userFolder() + QStringLiteral("/Redirected"),
              WineSession::prefix() + QStringLiteral("/drive_c/Program Files/Android")}) {
            QDir(sdk).removeRecursively();
        }
        removeSupportFolders();
    }

    QTemporaryDir programCopy;
};

TEST_P(WindowsLocatorTest, FindsAdbThereAndListsTheDevices) {
    FakeAdb adb(GetParam().folder(programCopy.path()), windowsAdb);
    adb.on({"devices"}, {.stdOut = "List of devices attached\n" + serial.toUtf8() + "\tdevice\n"});

    const ProcessResult listed =
        runWine({programCopy.filePath(QStringLiteral("zentrova_provision.exe")),
                 QStringLiteral("devices"), QStringLiteral("--json")});
    EXPECT_EQ(listed.exitCode, 0) << listed.errors.toStdString() << diagnosticLog();
    const QJsonArray devices = QJsonDocument::fromJson(listed.output).array();
    ASSERT_EQ(devices.size(), 1) << listed.output.toStdString();
    EXPECT_EQ(devices[0].toObject().value(QStringLiteral("serial")).toString(), serial);
    EXPECT_TRUE(adb.invocations().contains(QStringList{QStringLiteral("devices")}));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, WindowsLocatorTest,
    ::testing::Values(
        LocatorCase{
            "BesideTheProgram",
            [](const QString& program) { return program + QStringLiteral("/platform-tools"); }},
        // LOCALAPPDATA, which is USERPROFILE's AppData\Local unless redirected
        LocatorCase{"LocalAppData",
                    [](const QString&) {
                        return userFolder() +
                               QStringLiteral("/AppData/Local/Android/Sdk/platform-tools");
                    }},
        LocatorCase{"RedirectedLocalAppData",
                    [](const QString&) {
                        return redirectedLocalAppData() +
                               QStringLiteral("/Android/Sdk/platform-tools");
                    },
                    true},
        LocatorCase{"UserProfileWithLocalAppDataElsewhere",
                    [](const QString&) {
                        return userFolder() +
                               QStringLiteral("/AppData/Local/Android/Sdk/platform-tools");
                    },
                    true},
        LocatorCase{"ProgramFiles",
                    [](const QString&) {
                        return WineSession::prefix() +
                               QStringLiteral(
                                   "/drive_c/Program Files/Android/android-sdk/platform-tools");
                    }},
        LocatorCase{
            "SupportFolder",
            [](const QString&) { return supportFolder() + QStringLiteral("/platform-tools"); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
