#include "provisioning/auto_provision_controller.h"

#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>

#include "core/app_error.h"
#include "core/asset_bundle.h"
#include "core/platform.h"
#include "provisioning/adb_service.h"
#include "provisioning/agent_package.h"

namespace {

const QString imeiQuery = QStringLiteral("service call iphonesubinfo 1 s16 com.android.shell");
const QString developerSettingsOff = QStringLiteral(
    "settings put global development_settings_enabled 0 && "
    "settings put secure development_settings_enabled 0");
constexpr qsizetype imeiLength = 15;

void writeFlushed(const QString& path, const QByteArray& bytes) {
    // QSaveFile replaces the file only once every byte is written and synced to disk.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw AppError(QStringLiteral("Unable to write %1: %2").arg(path, file.errorString()));
    }
}

}  // namespace

AutoProvisionController::AutoProvisionController(AdbService& service, Platform& platform,
                                                 AssetBundle& assets, QObject* parent)
    : QObject(parent),
      m_service(service),
      m_platform(platform),
      m_assets(assets),
      m_state(AutoProvisionState::initial()) {}

QCoro::Task<> AutoProvisionController::start(QString serial) {
    // Nothing cancels a run, so it may outlast the controller: after every wait it checks
    // that the controller still exists before it touches it.
    const QPointer<AutoProvisionController> alive(this);
    try {
        publishStep(AutoProvisionStep::extractingApk, serial);
        // Held to the end of the run, which removes the copy with its folder.
        const ApkCopy apk = co_await extractBundledApk();
        if (!alive) co_return;
        const QString& apkPath = apk.path;

        publishStep(AutoProvisionStep::installingApk, serial);
        const InstallResult installed = co_await m_service.installApk(serial, apkPath);
        if (!alive) co_return;
        if (!installed.success) {
            fail(serial, installed.error.value_or(QStringLiteral("APK installation failed")));
            co_return;
        }

        publishStep(AutoProvisionStep::settingDeviceOwner, serial);
        const AdminResult owner = co_await m_service.setDeviceOwner(serial);
        if (!alive) co_return;
        if (!owner.success) {
            fail(serial, owner.error.value_or(QStringLiteral("Failed to set device owner")));
            co_return;
        }
        const std::optional<QString> imei = co_await readImei(serial);
        if (!alive) co_return;

        publishStep(AutoProvisionStep::rebooting, serial);
        co_await m_service.executeShell(serial, developerSettingsOff);
        if (!alive) co_return;
        co_await m_service.rebootDevice(serial);
        if (!alive) co_return;

        publishStep(AutoProvisionStep::success, serial, imei);
    } catch (const std::exception& error) {
        if (alive) fail(serial, errorText(error));
    }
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

std::optional<QString> AutoProvisionController::parseImei(const QString& dump) {
    static const QRegularExpression quoted(QStringLiteral("'([^']*)'"));
    QString digits;
    for (const QRegularExpressionMatch& match : quoted.globalMatch(dump)) {
        for (const QChar c : match.capturedView(1)) {
            if (c >= u'0' && c <= u'9') digits.append(c);
        }
        if (digits.size() >= imeiLength) return digits.left(imeiLength);
    }
    return std::nullopt;
}

void AutoProvisionController::publish(std::shared_ptr<const AutoProvisionState> state) {
    if (state == m_state) return;
    m_state = std::move(state);
    emit stateChanged();
}

void AutoProvisionController::publishStep(AutoProvisionStep step, const QString& serial,
                                          std::optional<QString> imei) {
    publish(std::make_shared<const AutoProvisionState>(
        AutoProvisionState{step, serial, std::move(imei), std::nullopt}));
}

void AutoProvisionController::fail(const QString& serial, const QString& error) {
    publish(std::make_shared<const AutoProvisionState>(
        AutoProvisionState{AutoProvisionStep::error, serial, std::nullopt, error}));
}

QCoro::Task<std::optional<QString>> AutoProvisionController::readImei(QString serial) {
    try {
        const ShellResult dump = co_await m_service.executeShell(serial, imeiQuery);
        co_return parseImei(dump.stdOut);
    } catch (const std::exception&) {
        co_return std::nullopt;  // an unreadable IMEI never fails the run
    }
}
