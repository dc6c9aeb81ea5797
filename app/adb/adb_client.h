/*
 * Declares the asynchronous device operations as pure virtual coroutines, so that callers depend
 * on no particular way of reaching ADB.
 */
#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include "adb/admin_result.h"
#include "adb/device.h"
#include "adb/install_result.h"
#include "adb/shell_result.h"

// The ADB client interface that AdbService talks to.
class AdbClient {
public:
    virtual ~AdbClient() = default;

    virtual QCoro::Task<QList<Device>> getDevices() = 0;
    virtual QCoro::Task<> resetConnection() = 0;
    // The strings are taken by value because a coroutine may still need them after the caller's
    // own arguments are gone.
    virtual QCoro::Task<ShellResult> executeShell(QString serial, QString commandLine) = 0;
    virtual QCoro::Task<InstallResult> installApk(QString serial, QString apkPath) = 0;
    virtual QCoro::Task<AdminResult> setDeviceOwner(QString serial, QString component) = 0;
    virtual QCoro::Task<> rebootDevice(QString serial) = 0;
    virtual QCoro::Task<> dispose() = 0;
};
