/*
 * Implements AdbClient in memory: each override appends a line to `calls`, then returns what the
 * matching function gives. The functions have defaults, so a test replaces just those whose
 * answers it cares about. No override awaits anything, so each finishes within the call that
 * starts it.
 */
#pragma once

#include <QStringList>
#include <functional>

#include "adb/adb_client.h"

// An AdbClient answered by the test. Every call is recorded as one text ("executeShell S dpm
// list-owners"); answers come from the functions, which may throw to simulate ADB failures.
class FakeAdbClient final : public AdbClient {
public:
    // By default no device is connected.
    std::function<QList<Device>()> devices = [] { return QList<Device>(); };
    std::function<ShellResult(const QString& serial, const QString& commandLine)> shell =
        [](const QString&, const QString&) { return ShellResult(); };
    std::function<InstallResult(const QString& serial, const QString& path)> install =
        [](const QString&, const QString&) {
            return InstallResult{true, std::nullopt, std::chrono::milliseconds(1500)};
        };
    std::function<AdminResult(const QString& serial, const QString& component)> owner =
        [](const QString&, const QString&) {
            return AdminResult{true, std::nullopt};
        };
    std::function<void(const QString& serial)> reboot = [](const QString&) {};

    // In call order. A line is added before the answer is asked for, so a call whose function
    // throws is recorded too.
    QStringList calls;

    QCoro::Task<QList<Device>> getDevices() override {
        calls.append(QStringLiteral("getDevices"));
        // An exception from the function is kept in the task and reaches the caller when it awaits
        // the result.
        co_return devices();
    }
    QCoro::Task<> resetConnection() override {
        calls.append(QStringLiteral("resetConnection"));
        co_return;
    }
    QCoro::Task<ShellResult> executeShell(QString serial, QString commandLine) override {
        // Both values go into one arg() call, which fills the places in a single pass: a "%1"
        // inside the command line is recorded as it stands.
        calls.append(QStringLiteral("executeShell %1 %2").arg(serial, commandLine));
        co_return shell(serial, commandLine);
    }
    QCoro::Task<InstallResult> installApk(QString serial, QString apkPath) override {
        calls.append(QStringLiteral("installApk %1 %2").arg(serial, apkPath));
        co_return install(serial, apkPath);
    }
    QCoro::Task<AdminResult> setDeviceOwner(QString serial, QString component) override {
        calls.append(QStringLiteral("setDeviceOwner %1 %2").arg(serial, component));
        co_return owner(serial, component);
    }
    QCoro::Task<> rebootDevice(QString serial) override {
        calls.append(QStringLiteral("rebootDevice ") + serial);
        reboot(serial);
        co_return;
    }
    // Like resetConnection, this has no function behind it, so a test can observe the call but not
    // make it fail.
    QCoro::Task<> dispose() override {
        calls.append(QStringLiteral("dispose"));
        co_return;
    }
};
