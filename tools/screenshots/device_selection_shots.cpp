/*
 * Pictures the device selection screen in its various states, then the ADB download panel, and
 * writes them as PNG files. ShotDevices pairs a scripted adb with a fake platform that finds it,
 * and Scene puts one selection screen on a state built over that platform. Each block scripts its
 * answers first, builds the scene, waits for the state it wants and grabs the stack. The column of
 * status cards is drawn directly, with no adb behind it. A picture that cannot be saved makes the
 * result false but does not stop the later ones.
 */
#include "device_selection_shots.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <functional>

#include "fake_adb.h"
#include "fake_platform.h"
#include "https_test_server.h"
#include "state/app_state.h"
#include "test_app.h"
#include "ui/controls/app_button.h"
#include "ui/look/palette.h"
#include "ui/navigator/screen_stack.h"
#include "ui/selection/adb_missing_panel.h"
#include "ui/selection/device_card.h"
#include "ui/selection/device_list.h"
#include "ui/selection/device_selection_screen.h"

using namespace std::chrono_literals;

// The given lines follow adb's usual heading, so each needs a serial, a tab, a state and a line
// feed. An empty argument gives a listing without devices.
ShotDevices::ShotDevices(const QByteArray& listedLines)
    : m_adb(std::make_unique<FakeAdb>()), m_platform(std::make_unique<FakePlatform>()) {
    m_adb->on({QStringLiteral("devices")}, {.stdOut = "List of devices attached\n" + listedLines});
    m_platform->findAdbOnSearchPath(m_adb->path(), m_adb->folder());
}

// Defined here because the header only declares FakeAdb and FakePlatform, and unique_ptr needs the
// complete types to delete them.
ShotDevices::~ShotDevices() = default;

// Needs the full definition of FakePlatform to convert it to its base, so it cannot stand inline
// in the header.
Platform& ShotDevices::platform() { return *m_platform; }

namespace {

// QImage picks the file format from the suffix. The outcome is printed either way, and false goes
// back to the caller.
bool save(const QString& folder, const QImage& image, const QString& name) {
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    const bool saved = image.save(path);
    QTextStream(stdout) << (saved ? "wrote " : "FAILED ") << path << Qt::endl;
    return saved;
}

// Polls for up to 500 rounds of 10 ms, about 5 seconds, while events keep running. After that it
// goes on without reporting, and the picture shows whatever is there.
void waitUntil(const std::function<bool()>& condition) {
    for (int i = 0; i < 500 && !condition(); ++i) QTest::qWait(10);
    QTest::qWait(300);  // transitions and animations finish
}

// One selection screen on its own state, shown at the program's window size.
struct Scene {
    // Without a location the state gets closedRepository(); only the download scene passes a
    // server and TLS settings of its own.
    Scene(ShotDevices& devices, const QString& assets, QUrl location = {},
          std::optional<QSslConfiguration> tls = std::nullopt) {
        if (location.isEmpty()) location = closedRepository();
        state = makeTestAppState(devices.platform(), location, tls, assets);
        stack.resize(1280, 720);
        screen = new DeviceSelectionScreen(*state);
        stack.push(screen);
        stack.show();
    }
    // Both the listing and the path search must have stopped. This says nothing about success: the
    // error scenes wait for it too.
    bool settled() const {
        return !state->devicesCell.current().computing && !state->adbPathCell.current().computing;
    }
    // Null while the list shows anything but the download panel, so it also serves as the test for
    // the panel being up.
    AdbMissingPanel* panel() const {
        return qobject_cast<AdbMissingPanel*>(screen->deviceList()->viewWidget());
    }

    // Declared before the stack and so destroyed after it, since the screen is built on a
    // reference to this state.
    std::unique_ptr<AppState> state;
    ScreenStack stack;
    DeviceSelectionScreen* screen;
};

// The five statuses in one column of cards, the online one selected.
QImage allStatusCards() {
    QWidget page;
    page.setAutoFillBackground(true);
    QPalette colours = page.palette();
    colours.setColor(QPalette::Window, QColor::fromRgb(Palette::background));
    page.setPalette(colours);
    auto* column = new QVBoxLayout(&page);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(8);
    // The statuses are given directly instead of coming from a listing. The very long serial shows
    // how a card deals with text of that length.
    const std::pair<const char*, DeviceStatus> devices[] = {
        {"R58M12345AB", DeviceStatus::online},
        {"192.168.1.20:5555", DeviceStatus::usbReady},
        {"emulator-5554", DeviceStatus::offline},
        {"HT7A1B2C3D4E5F6G7H8J9K0LMNOPQRSTUVWXYZ0123456789", DeviceStatus::unauthorized},
        {"ZY22ABCDEF", DeviceStatus::unknown},
    };
    for (const auto& [serial, status] : devices) {
        const QString text = QString::fromLatin1(serial);
        column->addWidget(
            new DeviceCard(Device{text, text, status}, status == DeviceStatus::online, {}, &page));
    }
    // The width is fixed and the height follows the layout's hint, so the picture ends just below
    // the last card.
    page.resize(720, page.sizeHint().height());
    return page.grab().toImage();
}

}  // namespace

bool shootDeviceSelection(const QString& folder, const QString& assets) {
    bool ok = true;
    // Grabs at once, without waiting, so each caller first brings the scene to the moment it
    // wants.
    const auto shoot = [&](Scene& scene, const QString& name) {
        ok &= save(folder, scene.stack.grab().toImage(), name);
    };
    {
        ShotDevices devices("R58M12345AB\tdevice\n");
        // Replaces the listing given to the constructor. The answer takes 2 seconds and the
        // picture is taken after half a second, so the scan is still running.
        devices.adb().on({QStringLiteral("devices")},
                         {.stdOut = "List of devices attached\n", .delay = 2s});
        Scene scene(devices, assets);
        QTest::qWait(500);
        shoot(scene, QStringLiteral("10-devices-scanning"));
        // Lets the delayed listing end before the scene and its adb are destroyed.
        waitUntil([&] { return scene.settled(); });
    }
    {
        ShotDevices devices("");
        // The byte 0xFF cannot occur in UTF-8, so this is no readable listing.
        devices.adb().on({QStringLiteral("devices")}, {.stdOut = "\xff"});
        Scene scene(devices, assets);
        waitUntil([&] { return scene.settled(); });
        shoot(scene, QStringLiteral("11-devices-error"));
    }
    {
        // The listing finds no ADB, the path search then does.
        ShotDevices devices("");
        // The lambda counts through a reference, so the counter is declared before the scene and
        // outlives it.
        int searches = 0;
        const QString adb = devices.adb().path();
        devices.fakePlatform().programs = [&, adb](const QString& program, const QStringList&) {
            if (program == QStringLiteral("which")) {
                return ++searches == 1 ? ProgramOutput{1, {}} : ProgramOutput{0, adb + u'\n'};
            }
            // Apart from `which`, only the adb that was found succeeds; any other program ends
            // with 1.
            return ProgramOutput{program == adb ? 0 : 1, {}};
        };
        Scene scene(devices, assets);
        waitUntil([&] { return scene.settled(); });
        shoot(scene, QStringLiteral("12-devices-error-adb-not-found"));
    }
    {
        ShotDevices devices("");
        Scene scene(devices, assets);
        waitUntil([&] { return scene.settled(); });
        shoot(scene, QStringLiteral("13-devices-empty"));
    }
    {
        ShotDevices devices(
            "R58M12345AB\tdevice\n192.168.1.20:5555\tdevice\nemulator-5554\toffline\n"
            "HT7A1B2C3D\tunauthorized\nZY22ABCDEF\tbootloader\n");
        Scene scene(devices, assets);
        waitUntil([&] { return scene.settled(); });
        // The selection is written straight into the cell, not clicked. The serials repeat those
        // of the listing, so the selected device is one that has a card.
        scene.state->selectedDeviceCell.set(
            Device{"R58M12345AB", "R58M12345AB", DeviceStatus::online});
        QTest::qWait(300);
        shoot(scene, QStringLiteral("14-devices-cards-selected"));
        scene.state->selectedDeviceCell.set(
            Device{"HT7A1B2C3D", "HT7A1B2C3D", DeviceStatus::unauthorized});
        QTest::qWait(300);
        shoot(scene, QStringLiteral("16-devices-hint-warning"));
        scene.state->selectedDeviceCell.set(
            Device{"192.168.1.20:5555", "192.168.1.20:5555", DeviceStatus::usbReady});
        QTest::qWait(300);
        shoot(scene, QStringLiteral("17-devices-hint-usb-ready"));
    }
    ok &= save(folder, allStatusCards(), QStringLiteral("15-device-cards-all-states"));
    {
        // No ADB anywhere: the download panel, then a download held at 0 and at 57 %.
        ShotDevices devices("");
        // Every program ends with 1 and prints nothing, so no search turns up an ADB.
        devices.fakePlatform().programs = [](const QString&, const QStringList&) {
            return ProgramOutput{1, {}};
        };
        // Leaves out only these last pictures and returns the result so far, so a missing openssl
        // does not count as a failure.
        if (!TestCertificates::shared().isValid()) {
            // As under Wine, where the Windows world has no openssl to make the test CA with.
            QTextStream(stdout) << "skipped 18-21, the download panel: the openssl command "
                                   "makes its server's certificates"
                                << Qt::endl;
            return ok;
        }
        HttpsTestServer server(TestCertificates::shared().server,
                               TestCertificates::shared().serverKey);
        // The server stops after 570 of 1000 bytes, which holds the progress at 0.57 until
        // releaseHeld().
        server.response.body = QByteArray(1000, 'x');
        server.response.holdAt = {570};
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // Makes the test authority the only accepted one, so the connection to the local server
        // can be verified.
        tls.setCaCertificates({TestCertificates::shared().authority});
        Scene scene(devices, assets, server.baseLocation(), tls);
        waitUntil([&] { return scene.settled() && scene.panel(); });
        shoot(scene, QStringLiteral("18-adb-panel"));
        // The click returns at once and shoot() does not run the event loop, so the next picture
        // comes before any data is handled.
        scene.panel()->downloadButton()->click();
        shoot(scene, QStringLiteral("19-adb-panel-downloading"));  // no byte has arrived yet
        // Any value between 0 and 0.57 would do as the threshold, as long as it is passed only
        // once the held part has come in.
        waitUntil([&] { return scene.panel()->progress() > 0.5; });
        shoot(scene, QStringLiteral("20-adb-panel-downloading-57"));
        // The other 430 bytes complete a body of nothing but `x`, which is no ZIP archive, so the
        // download ends in the error pictured next.
        server.releaseHeld();
        waitUntil([&] { return !scene.panel()->isDownloading(); });
        shoot(scene, QStringLiteral("21-adb-panel-error"));
    }
    return ok;
}
