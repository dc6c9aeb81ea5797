#include "batch_shots.h"

#include <QCoreApplication>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest/QTest>
#include <functional>

#include "device_selection_shots.h"
#include "fake_adb.h"
#include "provisioning_device.h"
#include "state/app_state.h"
#include "test_app.h"
#include "ui/batch/batch_device_row.h"
#include "ui/batch/batch_provisioning_screen.h"
#include "ui/controls/app_button.h"
#include "ui/controls/error_text_box.h"
#include "ui/controls/text_button.h"
#include "ui/guide/connection_guide_screen.h"
#include "ui/navigator/screen_stack.h"
#include "ui/navigator/setup_app.h"
#include "ui/selection/device_list.h"
#include "ui/selection/device_selection_screen.h"
#include "ui/selection/refresh_row.h"

namespace {

using namespace std::chrono_literals;
using namespace ProvisioningDevice;

// The state goes unchanged into the `devices` listing. A device in another state than `device`
// gets no scripted answers, so the unauthorized emulator can leave its IMEI empty.
struct ShotDevice {
    QString serial;
    QString imei;
    QByteArray state = "device";
};

// The order counts: the mixed scene takes row 1 of the batch to be the second entry here.
const QList<ShotDevice> fleet = {
    {"R58M12345AB", "354543277454868"},
    {"RZ8N60ABCDE", "359876104512349"},
    {"HT7A1B2C3D4", "864210031557820"},
    {"ZY22G4KXQ9", "356938035643809"},
};

// Three lines: a heading, the cause and a stack frame. The mixed scene prints them on stderr with
// exit code 255 and then expands the box that shows them.
const QByteArray ownerRefusal =
    "Exception occurred while executing 'set-device-owner':\n"
    "java.lang.IllegalStateException: Not allowed to set the device owner because there are "
    "already some accounts on the device.\n"
    "\tat com.android.server.devicepolicy.DevicePolicyManagerService.enforceCanSetDeviceOwnerLocked"
    "(DevicePolicyManagerService.java:9205)";

// The whole program's content on a stand-in adb answering `devices`; each device's answers are
// set by the scenario.
class BatchScene {
public:
    // All replies are in place before the program is shown, so no adb command can run ahead of its
    // answer.
    BatchScene(const QList<ShotDevice>& devices, const QString& assets,
               const std::function<void(FakeAdb&)>& arrange)
        : m_devices(listing(devices)) {
        for (const ShotDevice& device : devices) {
            if (device.state == "device")
                answerTheSequence(m_devices.adb(), device.serial, device.imei);
        }
        // Comes after the general answers so that a scenario can put its own reply in place of one
        // of them.
        arrange(m_devices.adb());
        m_app = showSetupApp(
            makeTestAppState(m_devices.platform(), closedRepository(), std::nullopt, assets),
            assets);
        auto* guide = qobject_cast<ConnectionGuideScreen*>(m_app->screens().top());
        QTest::mouseClick(guide->continueButton(), Qt::LeftButton);
        m_selection = qobject_cast<DeviceSelectionScreen*>(m_app->screens().top());
        // A timeout after 10 seconds is only remembered here; the caller learns of it through
        // listed().
        m_listed = QTest::qWaitFor([this] { return !m_selection->deviceList()->cards().isEmpty(); },
                                   10000);
        settle();
    }

    // The check for a batch matters: waitUntilEnded() also waits for one to appear, so a scene
    // that never started any would sit out the full 30 seconds.
    ~BatchScene() {
        // Every stand-in adb run ends before its folder goes.
        if (batch()) (void)waitUntilEnded();
    }

    bool listed() const { return m_listed; }

    // The batch screen is read off the stack right after the click. Null means that some other
    // screen is on top.
    BatchProvisioningScreen* provisionAll() {
        QTest::mouseClick(m_selection->refreshRow()->provisionAllButton(), Qt::LeftButton);
        return qobject_cast<BatchProvisioningScreen*>(m_app->screens().top());
    }

    // May be null, so both callers test it before use.
    ProvisioningBatch* batch() { return m_app->state().batchCell.get().get(); }

    // False when no batch has appeared or it is still running after 30 seconds.
    bool waitUntilEnded() {
        return QTest::qWaitFor([this] { return batch() && !batch()->isRunning(); }, 30000);
    }

    // The page's slide-in finished and the layout brought up to date.
    void settle() {
        QTest::qWait(300);
        // The search covers the whole widget tree. Setting an animation to its full duration puts
        // it at its end value, so no picture catches a page halfway in.
        for (auto* slide : m_app->findChildren<QPropertyAnimation*>())
            slide->setCurrentTime(slide->duration());
        // Laying out one widget can ask for the layout of another, so the requests are flushed
        // several times.
        for (int pass = 0; pass < 4; ++pass)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }

    QImage picture() {
        settle();
        return m_app->grab().toImage();
    }

private:
    // One line per device, such as `R58M12345AB`, a tab, `device` and a line feed. Equal serials
    // are not merged, so two phones sharing one give two equal lines.
    static QByteArray listing(const QList<ShotDevice>& devices) {
        QByteArray lines;
        for (const ShotDevice& device : devices)
            lines += device.serial.toUtf8() + '\t' + device.state + '\n';
        return lines;
    }

    // Declared before the program and so destroyed after it, because the program's state is built
    // on this platform.
    ShotDevices m_devices;
    std::unique_ptr<SetupApp> m_app;
    DeviceSelectionScreen* m_selection = nullptr;
    bool m_listed = false;
};

// The screen must contain a scroll area, and its layout must be up to date or the maximum is too
// small.
void scrollToBottom(QWidget& screen) {
    QScrollArea* scroll = screen.findChild<QScrollArea*>();
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
}

}  // namespace

bool shootBatch(const QString& assets, const SaveShot& save) {
    bool ok = true;
    {
        // Runs caught at different steps: each device waits at another command.
        BatchScene scene(fleet + QList<ShotDevice>{{"emulator-5554", "", "unauthorized"}}, assets,
                         [](FakeAdb& adb) {
                             // Each 4-second reply outlasts the 1.5-second wait and the 0.3
                             // seconds of settling before picture 50. The fourth phone gets no
                             // delay here.
                             adb.on(onDevice("R58M12345AB", {"install"}),
                                    {.stdOut = "Success\n", .delay = 4s});
                             adb.on(onDevice("RZ8N60ABCDE", {"shell", "dpm", "set-device-owner"}),
                                    {.stdOut = "Success\n", .delay = 4s});
                             adb.on(onDevice("HT7A1B2C3D4", {"reboot"}), {.delay = 4s});
                         });
        ok &= scene.listed() && save(scene.picture(), QStringLiteral("49-selection-provision-all"));
        BatchProvisioningScreen* screen = scene.provisionAll();
        ok &= screen != nullptr;
        QTest::qWait(1500);
        ok &= save(scene.picture(), QStringLiteral("50-batch-running"));
        ok &= scene.waitUntilEnded();
    }
    {
        BatchScene scene(fleet, assets, [](FakeAdb&) {});
        // Without a batch screen the wait is skipped and the block counts as failed.
        ok &= scene.provisionAll() != nullptr && scene.waitUntilEnded();
        ok &= save(scene.picture(), QStringLiteral("51-batch-succeeded"));
    }
    {
        // Two provisioned, one refused as owner (its text shown in full), one refused the
        // install, and two cheap phones sharing one serial.
        const QList<ShotDevice> mixed =
            fleet + QList<ShotDevice>{{"0123456789ABCDEF", ""}, {"0123456789ABCDEF", ""}};
        BatchScene scene(mixed, assets, [](FakeAdb& adb) {
            // Both replies are tied to a serial, so the same commands keep their general answers
            // on the other devices.
            adb.on(onDevice("RZ8N60ABCDE", {"shell", "dpm", "set-device-owner"}),
                   {.exitCode = 255, .stdErr = ownerRefusal + "\n"});
            adb.on(onDevice("HT7A1B2C3D4", {"install"}),
                   {.exitCode = 1,
                    .stdOut = "Performing Streamed Install\n",
                    .stdErr = "adb: failed to install ZENTROVA.apk: Failure "
                              "[INSTALL_FAILED_VERSION_DOWNGRADE: Downgrade detected: Update "
                              "version code 10 is older than current 12]\n"});
        });
        BatchProvisioningScreen* screen = scene.provisionAll();
        ok &= screen != nullptr && scene.waitUntilEnded();
        // The screen is used below, so a null one must end here. An earlier failure is still held
        // in `ok` and skips pictures 52 and 53 too.
        if (!ok) return false;
        // Row 1 is RZ8N60ABCDE, whose owner command was refused above. Without a box or an expand
        // button the picture is taken unexpanded.
        ErrorTextBox* owner = screen->rows().value(1)->errorBox();
        if (owner && owner->expandButton()) {
            QTest::mouseClick(owner->expandButton(), Qt::LeftButton);
            owner->expandButton()->clearFocus();  // as after the pointer has moved on
        }
        ok &= save(scene.picture(), QStringLiteral("52-batch-mixed"));
        // Picture 52 has just settled the layout, so the scroll range already includes the
        // expanded text.
        scrollToBottom(*screen);
        ok &= save(scene.picture(), QStringLiteral("53-batch-mixed-bottom"));
    }
    return ok;
}
