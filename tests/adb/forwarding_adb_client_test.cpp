/*
 * Checks that a ForwardingAdbClient passes calls on to the client it wraps and hands the results
 * back as they were. The wrapped client writes each call with its arguments into a list owned by
 * the test and answers with fixed, mostly failing values, so a default or made-up result on the
 * way would show. The test awaits the calls one after another and compares the whole list at the
 * end, which also catches a call that was lost, repeated or reordered.
 */
#include "adb/forwarding_adb_client.h"

#include <gtest/gtest.h>

#include "wait_for.h"

using namespace std::chrono_literals;

namespace {

// Records each call with its arguments and answers with fixed values.
class RecordingClient final : public AdbClient {
public:
    explicit RecordingClient(QStringList& calls) : m_calls(calls) {}

    QCoro::Task<QList<Device>> getDevices() override {
        m_calls.append("getDevices");
        co_return QList<Device>{{"A", "A", DeviceStatus::offline}};
    }
    QCoro::Task<> resetConnection() override {
        m_calls.append("resetConnection");
        co_return;
    }
    QCoro::Task<ShellResult> executeShell(QString serial, QString commandLine) override {
        m_calls.append("executeShell " + serial + " " + commandLine);
        co_return ShellResult{"out", "err", 7};
    }
    QCoro::Task<InstallResult> installApk(QString serial, QString apkPath) override {
        m_calls.append("installApk " + serial + " " + apkPath);
        co_return InstallResult{false, "refused", 3s};
    }
    QCoro::Task<AdminResult> setDeviceOwner(QString serial, QString component) override {
        m_calls.append("setDeviceOwner " + serial + " " + component);
        co_return AdminResult{false, "set-device-owner failed"};
    }
    QCoro::Task<> rebootDevice(QString serial) override {
        m_calls.append("rebootDevice " + serial);
        co_return;
    }
    QCoro::Task<> dispose() override {
        m_calls.append("dispose");
        co_return;
    }

private:
    // A reference, because the client itself is moved into the ForwardingAdbClient and the test
    // could not ask it for its calls afterwards.
    QStringList& m_calls;
};

}  // namespace

TEST(ForwardingAdbClient, PassesEveryCallAndResultOnUnchanged) {
    // Declared before the client, so that it is destroyed after the recording client that refers
    // to it.
    QStringList calls;
    ForwardingAdbClient client(std::make_unique<RecordingClient>(calls));

    // value(0) gives a default Device for an empty list, so a lost result fails the comparison and
    // does not read out of bounds.
    EXPECT_EQ(waitForTask(client.getDevices()).value(0).toString(),
              "Device(deviceId: A, serial: A, status: DeviceStatus.offline, isWifi: false)");
    waitForTask(client.resetConnection());
    const ShellResult shell = waitForTask(client.executeShell("S", "pm path x"));
    EXPECT_EQ((QStringList{shell.stdOut, shell.stdErr, QString::number(shell.exitCode)}),
              (QStringList{"out", "err", "7"}));
    EXPECT_EQ(waitForTask(client.installApk("S", "/a.apk")).toString(),
              "InstallResult(success: false, error: refused, duration: 3s)");
    EXPECT_EQ(waitForTask(client.setDeviceOwner("S", "p/c")).toString(),
              "AdminResult(success: false, error: set-device-owner failed)");
    waitForTask(client.rebootDevice("S"));
    waitForTask(client.dispose());

    EXPECT_EQ(calls, (QStringList{"getDevices", "resetConnection", "executeShell S pm path x",
                                  "installApk S /a.apk", "setDeviceOwner S p/c", "rebootDevice S",
                                  "dispose"}));
}
