#include "provisioning_shots.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPropertyAnimation>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include "core/system_platform.h"
#include "state/app_state.h"
#include "ui/app_button.h"
#include "ui/copyable_value.h"
#include "ui/icon_button.h"
#include "ui/provisioning_screen.h"
#include "ui/result_card.h"
#include "ui/screen_stack.h"
#include "ui/setup_app.h"

namespace {

using Step = AutoProvisionStep;

const QString serial = QStringLiteral("R58M123");

// A stand-in adb that answers the provisioning sequence for one device. Files beside it change
// its answers: "fail-install", "fail-owner", "no-imei".
const char* const fakeAdbScript = R"sh(#!/bin/sh
dir=$(dirname "$0")
case "$*" in
  devices) printf 'List of devices attached\nR58M123\tdevice\n' ;;
  *"list-owners"*) echo "no owners" ;;
  *" install "*)
    if [ -e "$dir/fail-install" ]; then echo "Failure [INSTALL_FAILED_OLDER_SDK]"; exit 1; fi
    echo "Success" ;;
  *" pm path "*) echo "package:/data/app/~~x/base.apk" ;;
  *"set-device-owner"*)
    if [ -e "$dir/fail-owner" ]; then
      echo "java.lang.IllegalStateException: Not allowed to set the device owner because there are already some accounts on the device" >&2
      exit 255
    fi
    echo "Success: Device owner set" ;;
  *iphonesubinfo*)
    [ -e "$dir/no-imei" ] && exit 0
    echo "Result: Parcel("
    echo "  0x00000000: 00000000 0000000f 00350033 00340035 '........3.5.4.5.'"
    echo "  0x00000010: 00330034 00370032 00340037 00340035 '4.3.2.7.7.4.5.4.'"
    echo "  0x00000020: 00360038 00000038                   '8.6.8...        ')" ;;
esac
exit 0
)sh";

const QFile::Permissions runnable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

struct Scenario {
    QString name;
    QString switchFile;          // created beside the fake adb for this run, empty for none
    bool noTemporaryFolder;      // the APK copy has nowhere to go
    bool adbGoneWhenRebooting;   // the developer-settings command cannot be started
    QList<Step> shots;           // the published steps to picture
};

class ProvisioningShooter {
public:
    ProvisioningShooter(SetupApp& app, const QString& adbFolder, const SaveShot& save)
        : m_app(app), m_adb(adbFolder + QStringLiteral("/adb")), m_save(save) {}

    bool run(const Scenario& scenario) {
        const QString switchPath = QFileInfo(m_adb).dir().filePath(scenario.switchFile);
        if (!scenario.switchFile.isEmpty()) QFile(switchPath).open(QIODevice::WriteOnly);
        const QByteArray temp = qgetenv("TMPDIR");
        if (scenario.noTemporaryFolder) qputenv("TMPDIR", "/nonexistent/zentrova");

        // As Next on the selection screen does.
        auto* screen = new ProvisioningScreen(m_app.state(), m_app.screens());
        m_app.screens().push(screen);
        bool ok = true;
        QMetaObject::Connection shots;
        {
            shots = QObject::connect(&m_app.state().autoProvisionCell, &Cell::changed, screen, [&] {
                const Step step = m_app.state().autoProvisionCell.get().state().step;
                if (step == Step::rebooting && scenario.adbGoneWhenRebooting) {
                    QFile::setPermissions(m_adb, QFile::ReadOwner | QFile::WriteOwner);
                }
                if (scenario.shots.contains(step)) ok &= shoot(*screen, scenario.name, step);
            });
            if (scenario.shots.contains(Step::idle)) ok &= shoot(*screen, scenario.name, Step::idle);
            ok &= QTest::qWaitFor([&] { return isFinal(); }, 30000);
        }
        QObject::disconnect(shots);
        if (scenario.noTemporaryFolder) qputenv("TMPDIR", temp);
        QFile::setPermissions(m_adb, runnable);
        if (!scenario.switchFile.isEmpty()) QFile::remove(switchPath);
        return ok;
    }

    // The success card's IMEI copied, with the message over the bottom of the page.
    bool shootSnackBar() {
        auto* screen = qobject_cast<ProvisioningScreen*>(m_app.screens().top());
        if (!screen || !screen->resultCard()) return false;
        const QList<CopyableValue*> values = screen->resultCard()->findChildren<CopyableValue*>();
        if (values.size() < 2) return false;
        QTest::mouseClick(values[1]->copyButton(), Qt::LeftButton);
        QTest::qWait(100);
        return m_save(m_app.grab().toImage(), QStringLiteral("20-provisioning-imei-copied"));
    }

    // Back or Done, whichever leaves the screen.
    void leave() {
        auto* screen = qobject_cast<ProvisioningScreen*>(m_app.screens().top());
        if (screen) QTest::mouseClick(screen->backButton(), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    bool isFinal() {
        const Step step = m_app.state().autoProvisionCell.get().state().step;
        return step == Step::success || step == Step::error;
    }

    // Pictures the screen as it is drawn for this state: the page's slide-in finished and the
    // layout brought up to date.
    bool shoot(ProvisioningScreen& screen, const QString& scenario, Step step) {
        for (auto* slide : screen.findChildren<QPropertyAnimation*>())
            slide->setCurrentTime(slide->duration());
        for (int pass = 0; pass < 4; ++pass)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QString stepName = toString(step).section(u'.', 1);
        return m_save(m_app.grab().toImage(), scenario + QStringLiteral("-") + stepName);
    }

    SetupApp& m_app;
    QString m_adb;
    const SaveShot& m_save;
};

}  // namespace

bool shootProvisioning(const QString& assetFolder, QSize windowSize, const SaveShot& save) {
    QTemporaryDir adbFolder;
    const QString adb = adbFolder.filePath(QStringLiteral("adb"));
    QFile script(adb);
    if (!script.open(QIODevice::WriteOnly) || script.write(fakeAdbScript) < 0) return false;
    script.close();
    script.setPermissions(runnable);
    // The stand-in is the only adb this run finds.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", adbFolder.path().toUtf8() + ':' + path);

    SystemPlatform platform;
    const auto noRelease = []() -> QCoro::Task<std::optional<UpdateInfo>> {
        co_return std::nullopt;
    };
    SetupApp app(std::make_unique<AppState>(platform, assetFolder,
                                            AppState::builtInPlatformToolsLocation(), noRelease),
                 assetFolder);
    app.resize(windowSize);
    app.show();
    app.screens().push(new QWidget);  // stands in for the selection screen under the pages
    app.state().selectedDeviceCell.set(Device{serial, serial, DeviceStatus::online});

    ProvisioningShooter shooter(app, adbFolder.path(), save);
    const QList<Step> running = {Step::extractingApk, Step::installingApk,
                                 Step::settingDeviceOwner, Step::rebooting};
    const QList<Scenario> scenarios = {
        {QStringLiteral("10-provisioning"), {}, false, false,
         QList<Step>{Step::idle} + running + QList<Step>{Step::success}},
        {QStringLiteral("11-provisioning-no-imei"), QStringLiteral("no-imei"), false, false,
         {Step::success}},
        {QStringLiteral("12-provisioning-extract-failed"), {}, true, false, {Step::error}},
        {QStringLiteral("13-provisioning-install-failed"), QStringLiteral("fail-install"), false,
         false, {Step::error}},
        {QStringLiteral("14-provisioning-owner-failed"), QStringLiteral("fail-owner"), false,
         false, {Step::error}},
        {QStringLiteral("15-provisioning-reboot-failed"), {}, false, true, {Step::error}},
    };
    bool ok = true;
    for (const Scenario& scenario : scenarios) {
        ok &= shooter.run(scenario);
        if (scenario.name == scenarios.first().name) ok &= shooter.shootSnackBar();
        shooter.leave();
    }
    qputenv("PATH", path);
    return ok;
}
