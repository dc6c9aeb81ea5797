/*
 * Checks how the text of "adb devices" becomes Device values, and how devices, statuses and
 * command results print themselves. A listing goes through parseDeviceListing, which skips lines
 * it cannot use, while parseDeviceLine throws on a line without a tab and parseDeviceStatus turns
 * unfamiliar words into unknown. The tables compare short text summaries in place of objects, so a
 * failing row shows what was parsed. No adb program takes part: the input is literal text.
 */
#include "adb/device_listing.h"

#include <gtest/gtest.h>

#include "adb/admin_result.h"
#include "adb/install_result.h"
#include "adb/shell_result.h"
#include "core/app_error.h"

using namespace std::chrono_literals;

namespace {

// "serial status" per device, so a table row reads like the listing it comes from.
QStringList summary(const QList<Device>& devices) {
    QStringList lines;
    for (const Device& device : devices) {
        lines.append(device.serial + ' ' + toString(device.status) +
                     (device.isWifi() ? " wifi" : ""));
        // The summary shows the serial alone, so the equality of both identifiers is checked here
        // for each parsed device, whichever row it comes from.
        EXPECT_EQ(device.deviceId, device.serial);
    }
    return lines;
}

}  // namespace

struct ListingCase {
    const char* name;
    const char* listing;
    // Written in the form that summary gives, in the order of the listing; empty when no line
    // yields a device.
    QStringList devices;
};

class DeviceListing : public ::testing::TestWithParam<ListingCase> {};

TEST_P(DeviceListing, YieldsTheListedDevicesInOrder) {
    EXPECT_EQ(summary(parseDeviceListing(GetParam().listing)), GetParam().devices);
}

// The first line is dropped whatever it holds, so "A\tdevice\nB\tdevice" yields B alone. Of the
// rest, a line counts only if it still has a tab after trimming: "A\t" shrinks to "A" and is
// skipped. This also removes daemon messages and a header that comes later. The state is the text
// between the first and second tab, so "A\t\tdevice" has an empty state and becomes unknown, while
// "A\tdevice\tusb:1-1" is online.
INSTANTIATE_TEST_SUITE_P(
    Quirks, DeviceListing,
    ::testing::Values(
        ListingCase{"Empty", "", {}}, ListingCase{"HeaderOnly", "List of devices attached\n\n", {}},
        ListingCase{"OneUsbDevice",
                    "List of devices attached\nemulator-5554\tdevice\n\n",
                    {"emulator-5554 DeviceStatus.online"}},
        ListingCase{"NoFinalLineBreak",
                    "List of devices attached\nR58M\tdevice",
                    {"R58M DeviceStatus.online"}},
        ListingCase{"CrLfLineEnds",
                    "List of devices attached\r\nR58M\tdevice\r\nZX1\tunauthorized\r\n\r\n",
                    {"R58M DeviceStatus.online", "ZX1 DeviceStatus.unauthorized"}},
        ListingCase{"NetworkSerial",
                    "List of devices attached\n192.168.1.20:5555\tdevice\n",
                    {"192.168.1.20:5555 DeviceStatus.online wifi"}},
        ListingCase{"EveryStateWord",
                    "List of devices attached\nA\toffline\nB\tunauthorized\nC\trecovery\n"
                    "D\tno permissions (user in plugdev group; are your udev rules wrong?)\n",
                    {"A DeviceStatus.offline", "B DeviceStatus.unauthorized",
                     "C DeviceStatus.unknown", "D DeviceStatus.unknown"}},
        ListingCase{"UpperCaseAndSpacedStateWords",
                    "List of devices attached\nA\tDEVICE\nB\t  Offline  \nC \t device\n",
                    {"A DeviceStatus.online", "B DeviceStatus.offline", "C DeviceStatus.online"}},
        ListingCase{"LineWithoutTabIsIgnoredWhereverItStands",
                    "List of devices attached\nadb server version mismatch\nA\tdevice\n"
                    "B device\n",
                    {"A DeviceStatus.online"}},
        ListingCase{"TrailingTabTrimsToSerialAlone",
                    "List of devices attached\nA\t\nB\tdevice\n",
                    {"B DeviceStatus.online"}},
        ListingCase{"EmptyStateBetweenTabs",
                    "List of devices attached\nA\t\tdevice\n",
                    {"A DeviceStatus.unknown"}},
        ListingCase{"ExtraFieldsIgnored",
                    "List of devices attached\nA\tdevice\tusb:1-1\n",
                    {"A DeviceStatus.online"}},
        ListingCase{"DaemonStartMessagesBeforeHeader",
                    "* daemon not running; starting now at tcp:5037\n"
                    "* daemon started successfully\nList of devices attached\nA\tdevice\n",
                    {"A DeviceStatus.online"}},
        ListingCase{"FirstLineDroppedEvenWhenItIsADevice",
                    "A\tdevice\nB\tdevice\n",
                    {"B DeviceStatus.online"}},
        ListingCase{"LongFormHasNoTabs",
                    "List of devices attached\nA              device usb:1-1 product:x\n",
                    {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct StatusCase {
    const char* name;
    // The raw state word as adb might print it, including stray white space and capitals.
    const char* word;
    DeviceStatus status;
};

class DeviceStatusWord : public ::testing::TestWithParam<StatusCase> {};

TEST_P(DeviceStatusWord, MapsToItsStatus) {
    EXPECT_EQ(parseDeviceStatus(GetParam().word), GetParam().status);
}

// The word is trimmed and compared without regard to case, but as a whole: " Device\t" is online,
// "devices" is not. Words that match nothing, and the empty word, give unknown and raise no error,
// so a new state word in adb does not break the listing.
INSTANTIATE_TEST_SUITE_P(
    Words, DeviceStatusWord,
    ::testing::Values(StatusCase{"Device", "device", DeviceStatus::online},
                      StatusCase{"CapitalisedWithWhiteSpace", " Device\t", DeviceStatus::online},
                      StatusCase{"Offline", "offline", DeviceStatus::offline},
                      StatusCase{"UpperCaseUnauthorized", "UNAUTHORIZED",
                                 DeviceStatus::unauthorized},
                      StatusCase{"UsbReadyIsNoStateWord", "usbReady", DeviceStatus::unknown},
                      StatusCase{"PrefixMatchIsNotEnough", "devices", DeviceStatus::unknown},
                      StatusCase{"Empty", "", DeviceStatus::unknown}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceLine, WithoutTabFailsNamingTheLine) {
    try {
        // The space looks like a separator, but only a tab is accepted. parseDeviceListing passes
        // over such a line; called directly, the parser throws and quotes the line.
        parseDeviceLine("emulator-5554 device");
        // Reached only if the call above returned, so a parser that stops throwing fails the test
        // instead of passing unnoticed.
        FAIL() << "accepted a line without a tab";
    } catch (const AppError& error) {
        EXPECT_EQ(error.text(), "Invalid ADB device line: emulator-5554 device");
    }
}

TEST(DeviceLine, TrimsSerialAndStateWord) {
    // The spaces on both sides of the tab belong to neither field, so a serial used later in a
    // command line carries no white space.
    const Device device = parseDeviceLine(" emulator-5554 \t unauthorized ");
    EXPECT_EQ(device.serial, "emulator-5554");
    EXPECT_EQ(device.deviceId, "emulator-5554");
    EXPECT_EQ(device.status, DeviceStatus::unauthorized);
    EXPECT_FALSE(device.isWifi());
}

TEST(TextForms, DeviceAndStatus) {
    // The values are given in the order deviceId, serial, status. isWifi is not among them: it is
    // worked out, and turns true for the address:port serial in the next check.
    EXPECT_EQ(Device({"emulator-5554", "emulator-5554", DeviceStatus::online}).toString(),
              "Device(deviceId: emulator-5554, serial: emulator-5554, status: "
              "DeviceStatus.online, isWifi: false)");
    EXPECT_EQ(Device({"10.0.0.2:5555", "10.0.0.2:5555", DeviceStatus::offline}).toString(),
              "Device(deviceId: 10.0.0.2:5555, serial: 10.0.0.2:5555, status: "
              "DeviceStatus.offline, isWifi: true)");
    EXPECT_EQ(toString(DeviceStatus::online), "DeviceStatus.online");
    // This status has a text form although parsing the word "usbReady" gives unknown, so it does
    // not come from a listing.
    EXPECT_EQ(toString(DeviceStatus::usbReady), "DeviceStatus.usbReady");
    EXPECT_EQ(toString(DeviceStatus::offline), "DeviceStatus.offline");
    EXPECT_EQ(toString(DeviceStatus::unauthorized), "DeviceStatus.unauthorized");
    EXPECT_EQ(toString(DeviceStatus::unknown), "DeviceStatus.unknown");
}

TEST(TextForms, ShellResultCountsStdoutCharactersOnly) {
    // The values are given as standard output, standard error, exit code, while the text starts
    // with the exit code. "package:/x/" has 11 characters; the 10 of "some error" are not counted,
    // and neither output is printed itself.
    EXPECT_EQ((ShellResult{"package:/x/", "some error", 0}).toString(),
              "ShellResult(exitCode: 0, stdout: 11 chars)");
    EXPECT_EQ((ShellResult{"", "Invalid device serial", -1}).toString(),
              "ShellResult(exitCode: -1, stdout: 0 chars)");
}

TEST(TextForms, InstallAndAdminResults) {
    // The duration is cut to whole seconds, not rounded: 2999 ms prints as 2s. An absent error
    // prints as the word null.
    EXPECT_EQ((InstallResult{true, std::nullopt, 2999ms}).toString(),
              "InstallResult(success: true, error: null, duration: 2s)");
    EXPECT_EQ((InstallResult{false, "Invalid APK path", 0ms}).toString(),
              "InstallResult(success: false, error: Invalid APK path, duration: 0s)");
    EXPECT_EQ((AdminResult{true, std::nullopt}).toString(),
              "AdminResult(success: true, error: null)");
    EXPECT_EQ((AdminResult{false, "set-device-owner failed"}).toString(),
              "AdminResult(success: false, error: set-device-owner failed)");
}
