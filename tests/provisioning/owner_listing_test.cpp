/*
 * Checks how the answer of a shell query for device owners becomes a decision on whether a device
 * may be provisioned. Each table row pairs a ShellResult with the three fields expected of the
 * decision, and a single parameterized body passes it to evaluateOwnerListing and compares field
 * by field. The rows span listings without an owner, with the agent itself or another component as
 * owner, and commands that failed. Two further tests pin down the text form of the result.
 */
#include "provisioning/owner_listing.h"

#include <gtest/gtest.h>

namespace {

// The fields the result must carry, written out here rather than built by the record's own
// functions, so that a field the record loses shows.
struct Expected {
    bool canProvision;
    std::optional<QString> ownerComponent;
    std::optional<QString> error;
};

// An allowed result can still name an owner: the agent itself, when it already holds the device.
Expected allowed(std::optional<QString> ownerComponent = {}) {
    return {true, std::move(ownerComponent), std::nullopt};
}
// The owner is left out when a listing tells of an owner without naming a component, or when the
// state couldn't be read.
Expected refused(QString error, std::optional<QString> ownerComponent = {}) {
    return {false, std::move(ownerComponent), std::move(error)};
}

struct ListingCase {
    const char* name;
    ShellResult listing;
    Expected expected;
};

void PrintTo(const ListingCase& c, std::ostream* os) { *os << c.name; }

class OwnerListing : public testing::TestWithParam<ListingCase> {};

TEST_P(OwnerListing, Decides) {
    const MdmCheckResult result = evaluateOwnerListing(GetParam().listing);
    EXPECT_EQ(result.canProvision, GetParam().expected.canProvision);
    EXPECT_EQ(result.ownerComponent, GetParam().expected.ownerComponent);
    EXPECT_EQ(result.error, GetParam().expected.error);
}

const QString offline = QStringLiteral("error: device offline");
const QString other = QStringLiteral("com.other.mdm/.AdminReceiver");

// Models a command that printed to standard output alone; rows that need standard error build the
// ShellResult themselves.
ShellResult out(const char* text, int exitCode = 0) {
    return ShellResult{QString::fromUtf8(text), QString(), exitCode};
}

// The connection errors refuse with a non-zero exit code, 1 or 255 here; the word offline at exit
// 0 is plain data and allows. An unknown command allows even at exit 1. An owner is looked for on
// standard error too, and its words count in upper case as well. Its name is the package/class
// pair, where $ may be part of the class; without a slash, the whole text inside
// ComponentInfo{...} is taken, and with neither the refusal stands without a name.
INSTANTIATE_TEST_SUITE_P(
    Table, OwnerListing,
    testing::Values(
        ListingCase{"NoOwners", out("no owners\n"), allowed()},
        ListingCase{"NoOwnersUpperCase", out("No Owners"), allowed()},
        ListingCase{"EmptyOutput", out(""), allowed()},
        ListingCase{"WhiteSpaceOnly", out(" \r\n\t"), allowed()},
        ListingCase{"OtherOwner",
                    out("Device Owner: admin=ComponentInfo{com.other.mdm/com.other.mdm.Admin},"
                        "name=,package=com.other.mdm\n"),
                    refused(
                        "Device already managed by another MDM: com.other.mdm/com.other.mdm.Admin",
                        QStringLiteral("com.other.mdm/com.other.mdm.Admin"))},
        ListingCase{
            "AgentIsOwner",
            out("Device Owner: admin=ComponentInfo{com.morvell.emm/"
                "com.morvell.emm.receiver.DeviceOwnerReceiver},name=,package=com.morvell.emm"),
            allowed(
                QStringLiteral("com.morvell.emm/com.morvell.emm.receiver.DeviceOwnerReceiver"))},
        ListingCase{
            "InnerClassOwner", out("Device owner: com.x/com.x.A$B"),
            refused("Device already managed by another MDM: com.x/com.x.A$B",
                                    QStringLiteral("com.x/com.x.A$B"))},
        ListingCase{
            "ShortClassName", out("Profile owner ComponentInfo{com.other.mdm/.AdminReceiver}"),
            refused("Device already managed by another MDM: " + other, other)},
        ListingCase{"OwnerOnlyInComponentInfo",
                    out("Device owner: ComponentInfo{com.other.mdm AdminReceiver}"),
                    refused(
                        "Device already managed by another MDM: com.other.mdm AdminReceiver",
                        QStringLiteral("com.other.mdm AdminReceiver"))},
        ListingCase{"OwnerWordsWithoutComponent", out("DEVICE OWNER set, details hidden"),
                    refused("Device already managed by another MDM")},
        ListingCase{"ProfileOwnerWithoutComponent", out("profile owner: user 10"),
                    refused("Device already managed by another MDM")},
        ListingCase{"OfflineOnExitOne", ShellResult{QString(), offline, 1},
                    refused("Unable to verify MDM state: " + offline)},
        ListingCase{
            "UnauthorizedOnExitOne",
            ShellResult{QString(), "error: device unauthorized.\nThis adb server's key", 255},
            refused(
                "Unable to verify MDM state: error: device unauthorized.\nThis adb server's key")},
        ListingCase{"NoDevicesOnExitOne", ShellResult{"", "error: no devices/emulators found", 1},
                    refused(
                        "Unable to verify MDM state: error: no devices/emulators found")},
        ListingCase{"OfflineWordOnExitZeroIsData", out("offline"), allowed()},
        ListingCase{"UnknownCommandOnExitOne", ShellResult{"", "Unknown command: list-owners", 1},
                    allowed()},
        ListingCase{"ComponentOnStandardError",
                    ShellResult{"", "Device owner: com.other.mdm/com.other.mdm.A", 1},
                    refused(
                        "Device already managed by another MDM: com.other.mdm/com.other.mdm.A",
                        QStringLiteral("com.other.mdm/com.other.mdm.A"))}),
    [](const testing::TestParamInfo<ListingCase>& info) { return std::string(info.param.name); });

// toString writes null for a missing optional; a present one is written as it is, without quotes,
// as the next test shows.
TEST(MdmCheckResultText, PrintsAbsentFieldsAsNull) {
    EXPECT_EQ(MdmCheckResult::allowed().toString(),
              "MdmCheckResult(canProvision: true, ownerComponent: null, error: null)");
}

TEST(MdmCheckResultText, PrintsEveryField) {
    const MdmCheckResult result{false, QStringLiteral("com.x/com.x.A"), QStringLiteral("taken")};
    EXPECT_EQ(result.toString(),
              "MdmCheckResult(canProvision: false, ownerComponent: com.x/com.x.A, error: taken)");
}

}  // namespace
