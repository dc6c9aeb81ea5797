#pragma once

#include <QString>
#include <memory>

class FakeAdb;
class FakePlatform;
class Platform;

// A platform whose only ADB is a fake script listing the given devices, so that pictures never
// start a real ADB server.
class ShotDevices {
public:
    explicit ShotDevices(const QByteArray& listedLines);
    ~ShotDevices();

    Platform& platform();
    FakeAdb& adb() { return *m_adb; }
    FakePlatform& fakePlatform() { return *m_platform; }

private:
    std::unique_ptr<FakeAdb> m_adb;
    std::unique_ptr<FakePlatform> m_platform;
};

// Renders the states of the device selection screen and the ADB download panel into `folder`.
bool shootDeviceSelection(const QString& folder, const QString& assets);
