// The shipped Windows program (the cross build's bundle: the Win32 host, the Qt engine, the
// application module, Qt's DLLs) under Wine on a private X server, driven as a technician drives
// it with real X input: the guide in the host's window, the device list from a fake adb.exe found
// on the search path, a device provisioned to the success card, its row in the provisioning
// record under the Windows support folder.
#include <QDirIterator>
#include <QRegularExpression>

#include "program_rig.h"
#include "provisioning_device.h"
#include "wine_session.h"

namespace {

using namespace ProvisioningDevice;

[[maybe_unused]] ::testing::Environment* const wineSession =
    ::testing::AddGlobalTestEnvironment(new WineSession);

QString toolsFile(const char* name) {
    return QStringLiteral(ZENTROVA_WINDOWS_TOOLS_DIR "/") + QString::fromLatin1(name);
}

// Wine's own where.exe is a stub that finds nothing; the prefix gets one that searches PATH as
// Windows' does, so that the program's search for adb.exe is the one a technician's machine
// makes.
void installWhere() {
    const QString target = WineSession::prefix() + QStringLiteral("/drive_c/windows/system32/where.exe");
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(toolsFile("where.exe"), target));
}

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
    void start(const QString& bundle) override {
        QProcessEnvironment environment = programEnvironment();
        environment.insert(WineSession::environment());
        environment.insert(QStringLiteral("DISPLAY"), xvfb->display());
        environment.insert(QStringLiteral("WINEPATH"),
                           QStringLiteral("Z:") + QDir::toNativeSeparators(toolsFolder));
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(workingFolder.path());
        program.start(QStringLiteral(ZENTROVA_WINE), {bundle + QStringLiteral("/zentrova_connect.exe")});
        ASSERT_TRUE(program.waitForStarted(10'000)) << program.errorString().toStdString();
    }

    QString usersFolder() const { return WineSession::prefix() + QStringLiteral("/drive_c/users"); }

    void removeSupportFolders() const {
        QDirIterator folders(usersFolder(), {QStringLiteral("Morvell")}, QDir::Dirs,
                             QDirIterator::Subdirectories);
        while (folders.hasNext()) QDir(folders.next()).removeRecursively();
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

TEST_F(WindowsProgramTest, ProvisionsADeviceFromAFakeAdbOnTheSearchPathToTheSuccessCard) {
    adb.on({"devices"}, {.stdOut = "List of devices attached\n" + serial.toUtf8() + "\tdevice\n"});
    answerTheSequence(adb);
    waitForWindowAndLeaveTheGuide();
    const auto tile = waitForColour(QColor(0xC8F0D8), std::nullopt, 60s);
    ASSERT_TRUE(tile.has_value()) << "no device card";
    clickAt(tile->center());
    ASSERT_TRUE(clickPrimaryButton(true)) << "Next";
    ASSERT_TRUE(waitForColour(successTint, std::nullopt, 60s).has_value()) << "no success card";

    QStringList found;
    for (const QStringList& args : adb.invocations()) found << args.join(u' ');
    EXPECT_TRUE(found.contains(QStringLiteral("devices")));
    EXPECT_TRUE(found.contains(onDevice({"reboot"}).join(u' '))) << found.join(u'\n').toStdString();

    // The row is in the Windows support folder once the card shows.
    const auto rows = readRecordUnder(usersFolder());
    ASSERT_TRUE(rows.has_value()) << "no provisioning record under the Windows users' folders";
    ASSERT_EQ(rows->size(), 2);
    EXPECT_EQ(rows->at(1).mid(2, 3), (QStringList{serial, imei, QStringLiteral("success")}));
}

}  // namespace
