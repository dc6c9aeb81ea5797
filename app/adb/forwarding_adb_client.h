/*
 * Stands in for another AdbClient behind the same interface; a call here finishes when the wrapped
 * client's call does.
 */
#pragma once

#include <memory>

#include "adb/adb_client.h"

// Passes every call on to the client it owns, unchanged.
class ForwardingAdbClient final : public AdbClient {
public:
    explicit ForwardingAdbClient(std::unique_ptr<AdbClient> client);

    QCoro::Task<QList<Device>> getDevices() override;
    QCoro::Task<> resetConnection() override;
    QCoro::Task<ShellResult> executeShell(QString serial, QString commandLine) override;
    QCoro::Task<InstallResult> installApk(QString serial, QString apkPath) override;
    QCoro::Task<AdminResult> setDeviceOwner(QString serial, QString component) override;
    QCoro::Task<> rebootDevice(QString serial) override;
    QCoro::Task<> dispose() override;

private:
    // Destroyed with the wrapper, which must therefore outlive the calls still running on it.
    std::unique_ptr<AdbClient> m_client;
};
