#include "provisioning_shots.h"

#include <QCoreApplication>
#include <QFile>
#include <QPropertyAnimation>
#include <QtTest/QTest>
#include <functional>

#include "device_selection_shots.h"
#include "fake_adb.h"
#include "fake_platform.h"
#include "provisioning_device.h"
#include "state/app_state.h"
#include "test_app.h"
#include "ui/controls/copyable_value.h"
#include "ui/controls/icon_button.h"
#include "ui/navigator/screen_stack.h"
#include "ui/provisioning/provisioning_screen.h"
#include "ui/provisioning/result_card.h"

namespace {

using namespace ProvisioningDevice;

using Step = AutoProvisionStep;


struct Scenario {
    QString name;
    QList<Step> shots;  // the published steps to picture
    // Changes the answers for this run: the APK copy has nowhere to go, a command fails.
    std::function<void(ShotDevices&)> arrange = [](ShotDevices&) {};
    bool adbGoneWhenRebooting = false;  // the developer-settings command cannot be started
};

// One provisioning screen on its own state and stand-in adb, pictured at the chosen steps.
class ProvisioningShooter {
public:
    ProvisioningShooter(const QString& assets, const SaveShot& save)
        : m_assets(assets), m_save(save) {}

    bool run(const Scenario& scenario) {
        ShotDevices devices(serial.toUtf8() + "\tdevice\n");
        answerTheSequence(devices.adb());
        if (scenario.arrange) scenario.arrange(devices);
        const std::unique_ptr<AppState> ownedState =
            makeTestAppState(devices.platform(), closedRepository(), std::nullopt, m_assets);
        AppState& state = *ownedState;
        state.selectedDeviceCell.set(Device{serial, serial, DeviceStatus::online});
        ScreenStack stack;
        stack.resize(1280, 720);
        stack.push(new QWidget);  // stands in for the selection screen
        stack.show();
        // As Next on the selection screen does.
        auto* screen = new ProvisioningScreen(state);
        stack.push(screen);

        bool ok = true;
        const auto step = [&] { return state.autoProvisionCell.get().state().step; };
        QObject::connect(&state.autoProvisionCell, &Cell::changed, screen, [&] {
            if (step() == Step::rebooting && scenario.adbGoneWhenRebooting) {
                devices.adb().takeAway();
            }
            if (scenario.shots.contains(step())) ok &= shoot(stack, scenario.name, step());
        });
        if (scenario.shots.contains(Step::idle)) ok &= shoot(stack, scenario.name, Step::idle);
        ok &= QTest::qWaitFor([&] { return step() == Step::success || step() == Step::error; },
                              30000);
        if (ok && scenario.name == QStringLiteral("10-provisioning"))
            ok &= shootSnackBar(stack, *screen);
        if (ok && step() == Step::error) ok &= shootFailureCard(stack, scenario.name);
        if (scenario.adbGoneWhenRebooting) devices.adb().putBack();
        return ok;
    }

private:
    // The IMEI copied, with the message over the bottom of the page.
    bool shootSnackBar(ScreenStack& stack, ProvisioningScreen& screen) {
        const QList<CopyableValue*> values = screen.resultCard()->findChildren<CopyableValue*>();
        if (values.size() < 2) return false;
        QTest::mouseClick(values[1]->copyButton(), Qt::LeftButton);
        QTest::qWait(100);
        return m_save(stack.grab().toImage(), QStringLiteral("20-provisioning-imei-copied"));
    }

    // The failure card once the page has scrolled it into view: its cause, its error text and
    // the record line under it.
    bool shootFailureCard(ScreenStack& stack, const QString& scenario) {
        QTest::qWait(100);
        for (int pass = 0; pass < 4; ++pass)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return m_save(stack.grab().toImage(), scenario + QStringLiteral("-card"));
    }

    // Pictures the screen as it is drawn for this state: the page's slide-in finished and the
    // layout brought up to date.
    bool shoot(ScreenStack& stack, const QString& scenario, Step step) {
        for (auto* slide : stack.findChildren<QPropertyAnimation*>())
            slide->setCurrentTime(slide->duration());
        for (int pass = 0; pass < 4; ++pass)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QString stepName = toString(step).section(u'.', 1);
        return m_save(stack.grab().toImage(), scenario + QStringLiteral("-") + stepName);
    }

    QString m_assets;
    const SaveShot& m_save;
};

}  // namespace

bool shootProvisioning(const QString& assets, const SaveShot& save) {
    const QList<Step> running = {Step::extractingApk, Step::installingApk, Step::settingDeviceOwner,
                                 Step::rebooting};
    const auto failing = [](QStringList args, FakeAdb::Reply reply) {
        return [args, reply](ShotDevices& devices) { devices.adb().on(onDevice(args), reply); };
    };
    const QList<Scenario> scenarios = {
        {QStringLiteral("10-provisioning"),
         QList<Step>{Step::idle} + running + QList<Step>{Step::success}},
        {QStringLiteral("11-provisioning-no-imei"),
         {Step::success},
         failing({"shell", "service"}, {.stdOut = "Result: Parcel(00000000 '....')\n"})},
        {QStringLiteral("12-provisioning-extract-failed"),
         {Step::error},
         [](ShotDevices& devices) { devices.fakePlatform().temp = std::nullopt; }},
        {QStringLiteral("13-provisioning-install-failed"),
         {Step::error},
         failing({"install"}, {.exitCode = 1, .stdOut = "Failure [INSTALL_FAILED_OLDER_SDK]\n"})},
        {QStringLiteral("14-provisioning-owner-failed"),
         {Step::error},
         failing({"shell", "dpm", "set-device-owner"},
                 {.exitCode = 255,
                  .stdErr = "java.lang.IllegalStateException: Not allowed to set the device "
                            "owner because there are already some accounts on the device\n"})},
        {QStringLiteral("15-provisioning-reboot-failed"), {Step::error}, {}, true},
    };
    ProvisioningShooter shooter(assets, save);
    bool ok = true;
    for (const Scenario& scenario : scenarios) ok &= shooter.run(scenario);
    return ok;
}
