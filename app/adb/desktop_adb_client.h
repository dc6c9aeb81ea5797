#pragma once

#include <memory>
#include <optional>

#include "adb/adb_binary_manager.h"
#include "adb/adb_client.h"
#include "adb/adb_runner.h"

// The desktop side of ADB access: every operation runs the ADB executable that its own
// AdbBinaryManager locates on first use. The runner found first is kept for the client's life.
class DesktopAdbClient final : public AdbClient {
public:
    static constexpr std::chrono::milliseconds listingTimeout{std::chrono::seconds(30)};
    static constexpr std::chrono::milliseconds installTimeout{std::chrono::seconds(120)};
    static constexpr std::chrono::milliseconds deviceOwnerTimeout{std::chrono::seconds(30)};
    static constexpr std::chrono::milliseconds rebootTimeout{std::chrono::seconds(5)};

    explicit DesktopAdbClient(std::unique_ptr<AdbBinaryManager> binaryManager);

    // What `adb devices` answered: the devices, or ADB's own words when it ended with an error
    // (a server that is not ADB's on its port, a port it refuses).
    struct Listing {
        QList<Device> devices;
        std::optional<QString> failure;
    };
    static QCoro::Task<Listing> listDevices(AdbRunner runner);

    // The cached runner, else one for the path the locator finds; raises AdbNotFoundException
    // (and caches nothing) when there is none.
    QCoro::Task<AdbRunner> getRunner();

    QCoro::Task<QList<Device>> getDevices() override;
    QCoro::Task<> resetConnection() override;
    QCoro::Task<ShellResult> executeShell(QString serial, QString commandLine) override;
    QCoro::Task<InstallResult> installApk(QString serial, QString apkPath) override;
    QCoro::Task<AdminResult> setDeviceOwner(QString serial, QString component) override;
    QCoro::Task<> rebootDevice(QString serial) override;
    QCoro::Task<> dispose() override;

private:
    std::unique_ptr<AdbBinaryManager> m_binaryManager;
    std::optional<AdbRunner> m_runner;
};
