/*
 * Turns each device operation into an ADB command line and judges what comes back. The operations
 * get their runner from getRunner, which searches until an executable is found and reuses it from
 * then on. A missing ADB raises out of the operations that need one, except resetConnection, which
 * logs it. Refused installs and device-owner requests are reported in the result, not raised.
 */
#include "adb/desktop_adb_client.h"

#include <QElapsedTimer>

#include "adb/adb_errors.h"
#include "adb/combined_output.h"
#include "adb/device_listing.h"
#include "core/app_error.h"
#include "core/diagnostic_log.h"

using namespace Qt::StringLiterals;

DesktopAdbClient::DesktopAdbClient(std::unique_ptr<AdbBinaryManager> binaryManager)
    : m_binaryManager(std::move(binaryManager)) {}

QCoro::Task<AdbRunner> DesktopAdbClient::getRunner() {
    // Copies on purpose: QCoro moves from a non-const lvalue given to co_return.
    if (m_runner) co_return AdbRunner(*m_runner);
    const std::optional<QString> path = co_await m_binaryManager->findAdb();
    // Thrown before m_runner is set, so the next operation searches again and no restart is needed
    // once ADB is installed.
    if (!path) throw AdbNotFoundException();
    m_runner.emplace(*path);
    co_return AdbRunner(*m_runner);
}

QCoro::Task<DesktopAdbClient::Listing> DesktopAdbClient::listDevices(AdbRunner runner) {
    const QStringList args{u"devices"_s};
    const ProcessOutput output = co_await runner.run(args, listingTimeout);
    // An empty list without a failure means that ADB answered and no device is attached.
    if (output.exitCode == 0) co_return Listing{parseDeviceListing(output.stdOut), std::nullopt};
    // ADB says what went wrong on its standard error.
    const QString words = output.stdErr.trimmed();
    // When ADB said nothing the exit code stands in, so a failure never has a blank reason.
    co_return Listing{
        {},
        words.isEmpty() ? u"adb devices ended with exit code %1"_s.arg(output.exitCode) : words};
}

QCoro::Task<QList<Device>> DesktopAdbClient::getDevices() {
    const AdbRunner runner = co_await getRunner();
    const Listing listing = co_await listDevices(runner);
    // The window reads a failed listing as no device; the reason is kept here.
    if (listing.failure) {
        DiagnosticLog::write(u"DesktopAdbClient.getDevices failed: "_s + *listing.failure);
    }
    co_return listing.devices;
}

QCoro::Task<> DesktopAdbClient::resetConnection() {
    try {
        const AdbRunner runner = co_await getRunner();
        const QStringList killServer{u"kill-server"_s};
        // Neither exit code is looked at, so a refused kill-server does not keep the server from
        // being started. An exception here, such as a timeout, does skip the start.
        co_await runner.run(killServer);
        const QStringList startServer{u"start-server"_s};
        co_await runner.run(startServer);
    } catch (const std::exception& error) {
        DiagnosticLog::write(u"DesktopAdbClient.resetConnection: "_s + errorText(error));
    }
}

QCoro::Task<ShellResult> DesktopAdbClient::executeShell(QString serial, QString commandLine) {
    const AdbRunner runner = co_await getRunner();
    // Every single space splits: the device's shell joins the words into one command line again.
    const QStringList args = QStringList{u"shell"_s} + commandLine.split(u' ');
    // A double space in the command leaves an empty word in the list, so joining with single
    // spaces restores the original spacing. Without a limit of its own the command gets the
    // runner's default, and a non-zero exit code is passed on in the result.
    const ProcessOutput output = co_await runner.runOnDevice(serial, args);
    co_return ShellResult{output.stdOut, output.stdErr, output.exitCode};
}

QCoro::Task<InstallResult> DesktopAdbClient::installApk(QString serial, QString apkPath) {
    const AdbRunner runner = co_await getRunner();
    // With -r an app that is already installed is replaced and keeps its data.
    const QStringList args{u"install"_s, u"-r"_s, apkPath};
    QElapsedTimer stopwatch;
    // Started after the runner is at hand, so a first search for ADB does not count as install
    // time.
    stopwatch.start();
    const ProcessOutput output = co_await runner.runOnDevice(serial, args, installTimeout);
    const std::chrono::milliseconds duration{stopwatch.elapsed()};

    const QString out = combinedOutput(output).trimmed();
    // Both signs are required: exit code 0 with "Failure [...]" in the text is a failed install,
    // and that text becomes the error.
    if (output.exitCode == 0 && out.contains(u"Success"_s)) {
        co_return InstallResult{true, std::nullopt, duration};
    }
    const QString error =
        out.isEmpty() ? u"Install failed with exit code "_s + QString::number(output.exitCode)
                      : out;
    co_return InstallResult{false, error, duration};
}

QCoro::Task<AdminResult> DesktopAdbClient::setDeviceOwner(QString serial, QString component) {
    const AdbRunner runner = co_await getRunner();
    const QStringList args{u"shell"_s, u"dpm"_s, u"set-device-owner"_s, component};
    // A timeout or a failed start raises from here and is not turned into an AdminResult.
    const ProcessOutput output = co_await runner.runOnDevice(serial, args, deviceOwnerTimeout);

    // Only the words count: a device that already has this admin active answers non-zero.
    const QString out = combinedOutput(output).trimmed();
    if (out.contains(u"Success"_s) || out.contains(u"Active admin"_s)) {
        co_return AdminResult{true, std::nullopt};
    }
    co_return AdminResult{false, out.isEmpty() ? u"set-device-owner failed"_s : out};
}

QCoro::Task<> DesktopAdbClient::rebootDevice(QString serial) {
    // Kept outside the try, so a missing ADB still reaches the caller while errors of the reboot
    // command itself are swallowed.
    const AdbRunner runner = co_await getRunner();
    try {
        // The device drops off the bus while rebooting, so no answer of this command means
        // anything.
        const QStringList args{u"reboot"_s};
        co_await runner.runOnDevice(serial, args, rebootTimeout);
    } catch (const std::exception&) {
    }
}

// Between calls the client holds no running process or connection, so there is nothing to release.
QCoro::Task<> DesktopAdbClient::dispose() { co_return; }
