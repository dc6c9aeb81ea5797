/*
 * Checks input before handing device work to the owned AdbClient, and turns negative outcomes into
 * result records. Installing takes the longest path: validateApk inspects the file, checkMdmState
 * asks the device about its owners, the client installs, and a package query confirms the result.
 * setDeviceOwner is a separate call that lists the owners only when the device refuses because an
 * owner is already set. A rejected serial comes back as a failed result, except from rebootDevice,
 * which raises.
 */
#include "provisioning/adb_service.h"

#include <QFileInfo>

#include "adb/adb_errors.h"
#include "adb/combined_output.h"
#include "core/diagnostic_log.h"
#include "provisioning/agent_package.h"
#include "provisioning/failure_cause.h"
#include "provisioning/input_rules.h"
#include "provisioning/owner_listing.h"

namespace {

const QString invalidSerial = QStringLiteral("Invalid device serial");
const QString invalidApkPath = QStringLiteral("Invalid APK path");

// The duration stays zero for failures that come before the install itself.
InstallResult installFailure(QString error, std::chrono::milliseconds duration = {}) {
    return InstallResult{false, std::move(error), duration};
}

AdminResult adminFailure(QString error) { return AdminResult{false, std::move(error)}; }

// A refusal without error text is explained as empty text, and one with no known cause counts as
// some other refusal.
bool refusesAsAlreadyOwned(const AdminResult& refusal) {
    const std::optional<FailureCause> cause = explainFailure(refusal.error.value_or(QString()));
    return cause && cause->category == FailureCategory::ownerAlreadySet;
}

bool meansAdbNotFound(const QString& text) {
    return text.contains(QLatin1String("ADB not found")) ||
           text.contains(QLatin1String("not found in PATH"));
}

}  // namespace

AdbService::AdbService(std::unique_ptr<AdbClient> client, ApkInspector inspector)
    : m_client(std::move(client)), m_inspector(inspector) {}

QCoro::Task<QList<Device>> AdbService::getDevices() {
    try {
        co_return co_await m_client->getDevices();
    } catch (const std::exception& error) {
        const QString text = errorText(error);
        DiagnosticLog::write(QStringLiteral("AdbService.getDevices: Error: ") + text);
        if (meansAdbNotFound(text)) {
            // Whatever type the failure had, callers get this one type and text; other errors are
            // rethrown below with their own type intact.
            throw AdbUnavailableException(QStringLiteral("ADB not found in PATH"));
        }
        throw;
    }
}

QCoro::Task<> AdbService::resetConnection() { co_await m_client->resetConnection(); }

QCoro::Task<> AdbService::dispose() { co_await m_client->dispose(); }

QCoro::Task<ShellResult> AdbService::executeShell(QString serial, QString commandLine) {
    // The command is never sent: the result carries the message and -1 in place of an exit code.
    if (!isValidSerial(serial)) co_return ShellResult{QString(), invalidSerial, -1};
    co_return co_await m_client->executeShell(serial, commandLine);
}

QCoro::Task<MdmCheckResult> AdbService::checkMdmState(QString serial) {
    // A refused listing says nothing about the owners; it must not read as "no owner".
    if (!isValidSerial(serial)) co_return MdmCheckResult::refused(invalidSerial);
    const ShellResult listing = co_await executeShell(serial, QStringLiteral("dpm list-owners"));
    co_return evaluateOwnerListing(listing);
}

QCoro::Task<InstallResult> AdbService::installApk(QString serial, QString apkPath) {
    if (!isValidSerial(serial)) co_return installFailure(invalidSerial);
    if (!isValidApkPath(apkPath)) co_return installFailure(invalidApkPath);

    // The file is checked before the first device command, so an unsuitable APK fails without the
    // phone being asked anything.
    const ApkCheckResult apk = co_await validateApk(apkPath);
    if (!apk.valid) co_return installFailure(apk.error.value_or(QStringLiteral("Invalid APK")));

    const MdmCheckResult owners = co_await checkMdmState(serial);
    // Nothing is installed unless the owner check allows provisioning; a refused listing stops
    // here too.
    if (!owners.canProvision) {
        co_return installFailure(
            owners.error.value_or(QStringLiteral("Device owner policy check failed")));
    }

    const InstallResult installed = co_await m_client->installApk(serial, apkPath);
    // The client's own failure goes back unchanged, with its error and duration.
    if (!installed.success) co_return installed;

    const ShellResult path =
        co_await executeShell(serial, QStringLiteral("pm path ") + AgentPackage::packageName);
    // A reported success is not enough: for an installed package `pm path` prints a line such as
    // "package:/data/app/base.apk", and without that prefix the install counts as failed.
    if (combinedOutput(path).contains(QLatin1String("package:"))) co_return installed;
    co_return installFailure(QStringLiteral("Installation completed but %1 was not found on device")
                                 .arg(AgentPackage::packageName),
                             installed.duration);
}

QCoro::Task<AdminResult> AdbService::setDeviceOwner(QString serial) {
    if (!isValidSerial(serial)) co_return adminFailure(invalidSerial);
    if (!isValidAdminComponent(AgentPackage::adminComponent)) {
        co_return adminFailure(QStringLiteral("Invalid admin component format"));
    }
    const AdminResult set = co_await m_client->setDeviceOwner(serial, AgentPackage::adminComponent);
    // Only an "owner already set" refusal is worth a second command; success and other refusals
    // return as they came.
    if (set.success || !refusesAsAlreadyOwned(set)) co_return set;
    // Android refuses to set the owner it already has: a phone this tool provisioned before
    // is where the run wants it.
    const ShellResult owners = co_await executeShell(serial, QStringLiteral("dpm list-owners"));
    // When the listing does not show this agent as device owner, the first refusal stands, with
    // its own error text.
    if (!listsDeviceOwner(owners, AgentPackage::adminComponent)) co_return set;
    DiagnosticLog::write(QStringLiteral("AdbService.setDeviceOwner: %1 already owns %2")
                             .arg(AgentPackage::adminComponent, serial));
    // Reported as success, so a caller can carry on with a phone that was set up earlier.
    co_return AdminResult{true, std::nullopt};
}

QCoro::Task<> AdbService::rebootDevice(QString serial) {
    // There is no result record to carry the message, so a bad serial has to raise.
    if (!isValidSerial(serial)) throw AppError(invalidSerial);
    co_await m_client->rebootDevice(serial);
}

QCoro::Task<ApkCheckResult> AdbService::validateApk(QString apkPath) {
    // Repeated from installApk because this method can also be called on its own.
    if (!isValidApkPath(apkPath)) co_return ApkCheckResult::rejected(invalidApkPath);
    if (!QFileInfo::exists(apkPath)) {
        co_return ApkCheckResult::rejected(QStringLiteral("Selected APK does not exist"));
    }
    try {
        const std::optional<QString> packageName = co_await m_inspector.readPackageName(apkPath);
        // A missing name and an empty one are treated alike.
        if (!packageName || packageName->isEmpty()) {
            co_return ApkCheckResult::rejected(QStringLiteral("Could not read APK package name"));
        }
        if (!isAllowedPackage(*packageName)) {
            // The name that was found goes along with the error, so the caller can show which
            // package was refused.
            co_return ApkCheckResult::rejected(
                QStringLiteral("Only %1 is allowed").arg(AgentPackage::packageName), *packageName);
        }
        co_return ApkCheckResult::accepted(*packageName);
    } catch (const std::exception& error) {
        // Covers the inspector's AppError and std::out_of_range alike, so a damaged APK reaches
        // installApk as a rejection, not as an exception.
        co_return ApkCheckResult::rejected(QStringLiteral("Failed to parse APK: ") +
                                           errorText(error));
    }
}
