/*
 * Awaits the same call on the owned client, so that client's result or exception reaches the
 * caller through this object's coroutine.
 */
#include "adb/forwarding_adb_client.h"

// The client must not be null: the methods dereference it without a check.
ForwardingAdbClient::ForwardingAdbClient(std::unique_ptr<AdbClient> client)
    : m_client(std::move(client)) {}

QCoro::Task<QList<Device>> ForwardingAdbClient::getDevices() {
    co_return co_await m_client->getDevices();
}

QCoro::Task<> ForwardingAdbClient::resetConnection() { co_await m_client->resetConnection(); }

// The strings are taken by value so that they live in the coroutine's frame until the awaited call
// ends.
QCoro::Task<ShellResult> ForwardingAdbClient::executeShell(QString serial, QString commandLine) {
    co_return co_await m_client->executeShell(serial, commandLine);
}

QCoro::Task<InstallResult> ForwardingAdbClient::installApk(QString serial, QString apkPath) {
    co_return co_await m_client->installApk(serial, apkPath);
}

QCoro::Task<AdminResult> ForwardingAdbClient::setDeviceOwner(QString serial, QString component) {
    co_return co_await m_client->setDeviceOwner(serial, component);
}

QCoro::Task<> ForwardingAdbClient::rebootDevice(QString serial) {
    co_await m_client->rebootDevice(serial);
}

QCoro::Task<> ForwardingAdbClient::dispose() { co_await m_client->dispose(); }
