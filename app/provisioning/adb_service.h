#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <memory>

#include "adb/adb_client.h"
#include "provisioning/apk_check_result.h"
#include "provisioning/apk_inspector.h"
#include "provisioning/mdm_check_result.h"

// The facade the application holds for all device work. Every outside text passes the input
// rules before a command is built; rejected input and negative device answers come back as
// result records, while failures of ADB access pass through as errors.
class AdbService {
public:
    AdbService(std::unique_ptr<AdbClient> client, ApkInspector inspector);

    // Raises AdbUnavailableException("ADB not found in PATH") for every "ADB not found" failure.
    QCoro::Task<QList<Device>> getDevices();
    QCoro::Task<> resetConnection();
    QCoro::Task<> dispose();

    QCoro::Task<ShellResult> executeShell(QString serial, QString commandLine);
    QCoro::Task<MdmCheckResult> checkMdmState(QString serial);
    QCoro::Task<InstallResult> installApk(QString serial, QString apkPath);
    QCoro::Task<AdminResult> setDeviceOwner(QString serial);
    // Raises AppError("Invalid device serial") for a serial the rules reject.
    QCoro::Task<> rebootDevice(QString serial);
    QCoro::Task<ApkCheckResult> validateApk(QString apkPath);

private:
    std::unique_ptr<AdbClient> m_client;
    ApkInspector m_inspector;
};
