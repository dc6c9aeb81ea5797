#include "provisioning/auto_provision_controller.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QPointer>
#include <QSaveFile>
#include <QScopeGuard>

#include "core/app_error.h"
#include "core/asset_bundle.h"
#include "core/diagnostic_log.h"
#include "core/platform.h"
#include "provisioning/adb_service.h"
#include "provisioning/agent_package.h"
#include "provisioning/device_claim.h"
#include "provisioning/imei_parser.h"
#include "provisioning/provisioning_step.h"

namespace {

const QString imeiQuery = QStringLiteral("service call iphonesubinfo 1 s16 com.android.shell");
const QString developerSettingsOff = QStringLiteral(
    "settings put global development_settings_enabled 0 && "
    "settings put secure development_settings_enabled 0");

void writeFlushed(const QString& path, const QByteArray& bytes) {
    // QSaveFile replaces the file only once every byte is written and synced to disk.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw AppError(QStringLiteral("Unable to write %1: %2").arg(path, file.errorString()));
    }
}

}  // namespace

// One run of start: its device, the step it has reached and how long it has taken.
struct AutoProvisionController::Run {
    explicit Run(QString serial) : serial(std::move(serial)) { clock.start(); }

    QString serial;
    AutoProvisionStep step = AutoProvisionStep::idle;
    QElapsedTimer clock;
    bool interrupted = false;
};

AutoProvisionController::AutoProvisionController(AdbService& service, Platform& platform,
                                                 AssetBundle& assets, QObject* parent)
    : AutoProvisionController(service, platform, assets,
                              std::make_shared<ProvisioningRecord>(platform), parent) {}

AutoProvisionController::AutoProvisionController(AdbService& service, Platform& platform,
                                                 AssetBundle& assets,
                                                 std::shared_ptr<ProvisioningRecord> record,
                                                 QObject* parent)
    : QObject(parent),
      m_service(service),
      m_platform(platform),
      m_assets(assets),
      m_state(AutoProvisionState::initial()),
      m_record(std::move(record)) {}

QCoro::Task<> AutoProvisionController::start(QString serial) {
    // Nothing cancels a run, so it may outlast the controller: after every wait it checks
    // that the controller still exists, and that the run was not interrupted, before it goes on.
    const QPointer<AutoProvisionController> alive(this);
    Run run(serial);
    m_latestRun = &run;
    const auto over = [&] { return !alive || run.interrupted; };
    // However the run ends, the controller no longer points at it.
    const auto forget = qScopeGuard([&] {
        if (alive && m_latestRun == &run) m_latestRun = nullptr;
    });
    // Held to the end of the run: no other run, in any process, sends this phone a command.
    const auto [claimed, claim] = DeviceClaim::claim(m_platform, serial);
    if (claimed == DeviceClaim::Outcome::heldElsewhere) {
        refuse(run, DeviceClaim::heldElsewhereText);
        co_return;
    }
    try {
        publishStep(run, AutoProvisionStep::extractingApk);
        // Held to the end of the run, which removes the copy with its folder.
        const ApkCopy apk = co_await extractBundledApk();
        if (over()) co_return;
        const QString& apkPath = apk.path;

        publishStep(run, AutoProvisionStep::installingApk);
        const InstallResult installed = co_await m_service.installApk(serial, apkPath);
        if (over()) co_return;
        if (!installed.success) {
            fail(run, installed.error.value_or(QStringLiteral("APK installation failed")));
            co_return;
        }

        publishStep(run, AutoProvisionStep::settingDeviceOwner);
        const AdminResult owner = co_await m_service.setDeviceOwner(serial);
        if (over()) co_return;
        if (!owner.success) {
            fail(run, owner.error.value_or(QStringLiteral("Failed to set device owner")));
            co_return;
        }
        const std::optional<QString> imei = co_await readImei(serial);
        if (over()) co_return;

        publishStep(run, AutoProvisionStep::rebooting);
        co_await m_service.executeShell(serial, developerSettingsOff);
        if (over()) co_return;
        co_await m_service.rebootDevice(serial);
        if (over()) co_return;

        succeed(run, imei);
    } catch (const std::exception& error) {
        if (!over()) fail(run, errorText(error));
    }
}

bool AutoProvisionController::interrupt() {
    if (!m_latestRun) return false;
    Run& run = *m_latestRun;
    m_latestRun = nullptr;
    run.interrupted = true;
    return m_record->append(FinishedRun{QDateTime::currentDateTimeUtc(), run.serial, std::nullopt,
                                        run.step, QStringLiteral("Stopped before the run finished"),
                                        std::chrono::milliseconds(run.clock.elapsed()), true});
}

void AutoProvisionController::retry() {
    const std::optional<QString> serial = m_state->serial;
    publish(AutoProvisionState::initial());
    // Not awaited: the run publishes its own progress and guards itself against our end.
    if (serial) start(*serial);
}

void AutoProvisionController::reset() { publish(AutoProvisionState::initial()); }

QCoro::Task<AutoProvisionController::ApkCopy> AutoProvisionController::extractBundledApk() {
    Platform& platform = m_platform;  // used after the wait; the platform outlives every run
    const QByteArray apk = co_await m_assets.load(AgentPackage::assetKey);
    const std::optional<QString> folder = platform.temporaryFolder();
    if (!folder) throw AppError(QStringLiteral("Unable to get temporary directory"));
    // A fixed name in a shared folder could be taken first by another user; this folder is
    // made anew, readable by us alone.
    auto runFolder = std::make_unique<QTemporaryDir>(*folder + QStringLiteral("/zentrova-XXXXXX"));
    if (!runFolder->isValid()) {
        throw AppError(QStringLiteral("Unable to create a folder in %1: %2")
                           .arg(*folder, runFolder->errorString()));
    }
    QString path = runFolder->path() + QStringLiteral("/ZENTROVA.apk");
    writeFlushed(path, apk);
    co_return ApkCopy{std::move(runFolder), std::move(path)};
}

void AutoProvisionController::publish(std::shared_ptr<const AutoProvisionState> state) {
    if (state == m_state) return;
    m_state = std::move(state);
    emit stateChanged();
}

void AutoProvisionController::publishStep(Run& run, AutoProvisionStep step) {
    run.step = step;
    publish(std::make_shared<const AutoProvisionState>(
        AutoProvisionState{step, run.serial, std::nullopt, std::nullopt}));
}

void AutoProvisionController::succeed(const Run& run, std::optional<QString> imei) {
    finish(run, AutoProvisionState{AutoProvisionStep::success, run.serial, std::move(imei),
                                   std::nullopt});
}

void AutoProvisionController::fail(const Run& run, const QString& error) {
    finish(run,
           AutoProvisionState{AutoProvisionStep::error, run.serial, std::nullopt, error, run.step});
}

void AutoProvisionController::refuse(const Run& run, const QString& reason) {
    if (m_latestRun == &run) m_latestRun = nullptr;
    DiagnosticLog::write(
        QStringLiteral("AutoProvisionController: %1 not run: %2").arg(run.serial, reason));
    publish(std::make_shared<const AutoProvisionState>(
        AutoProvisionState{AutoProvisionStep::error, run.serial, std::nullopt, reason}));
}

void AutoProvisionController::finish(const Run& run, AutoProvisionState state) {
    if (m_latestRun == &run) m_latestRun = nullptr;  // finished: nothing left to interrupt
    state.recorded = m_record->append(FinishedRun{
        QDateTime::currentDateTimeUtc(), run.serial, state.imei, state.failedStep,
        state.error.value_or(QString()), std::chrono::milliseconds(run.clock.elapsed())});
    if (!state.recorded) state.recordError = m_record->failure();
    publish(std::make_shared<const AutoProvisionState>(std::move(state)));
}

QCoro::Task<std::optional<QString>> AutoProvisionController::readImei(QString serial) {
    try {
        const ShellResult dump = co_await m_service.executeShell(serial, imeiQuery);
        co_return parseImei(dump.stdOut);
    } catch (const std::exception&) {
        co_return std::nullopt;  // an unreadable IMEI never fails the run
    }
}
