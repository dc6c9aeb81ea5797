#include "provisioning/owner_listing.h"

#include <gtest/gtest.h>

namespace {

struct ListingCase {
    const char* name;
    ShellResult listing;
    MdmCheckResult expected;
};

void PrintTo(const ListingCase& c, std::ostream* os) { *os << c.name; }

class OwnerListing : public testing::TestWithParam<ListingCase> {};

TEST_P(OwnerListing, Decides) {
    const MdmCheckResult result = evaluateOwnerListing(GetParam().listing);
    EXPECT_EQ(result.toString(), GetParam().expected.toString());
}

const QString offline = QStringLiteral("error: device offline");
const QString other = QStringLiteral("com.other.mdm/.AdminReceiver");

ShellResult out(const char* text, int exitCode = 0) {
    return ShellResult{QString::fromUtf8(text), QString(), exitCode};
}

INSTANTIATE_TEST_SUITE_P(
    Table, OwnerListing,
    testing::Values(
        ListingCase{"NoOwners", out("no owners\n"), MdmCheckResult::allowed()},
        ListingCase{"NoOwnersUpperCase", out("No Owners"), MdmCheckResult::allowed()},
        ListingCase{"EmptyOutput", out(""), MdmCheckResult::allowed()},
        ListingCase{"WhiteSpaceOnly", out(" \r\n\t"), MdmCheckResult::allowed()},
        ListingCase{"OtherOwner",
                    out("Device Owner: admin=ComponentInfo{com.other.mdm/com.other.mdm.Admin},"
                        "name=,package=com.other.mdm\n"),
                    MdmCheckResult::refused(
                        "Device already managed by another MDM: com.other.mdm/com.other.mdm.Admin",
                        QStringLiteral("com.other.mdm/com.other.mdm.Admin"))},
        ListingCase{
            "AgentIsOwner",
            out("Device Owner: admin=ComponentInfo{com.morvell.emm/"
                "com.morvell.emm.receiver.DeviceOwnerReceiver},name=,package=com.morvell.emm"),
            MdmCheckResult::allowed(
                QStringLiteral("com.morvell.emm/com.morvell.emm.receiver.DeviceOwnerReceiver"))},
        ListingCase{
            "InnerClassOwner", out("Device owner: com.x/com.x.A$B"),
            MdmCheckResult::refused("Device already managed by another MDM: com.x/com.x.A$B",
                                    QStringLiteral("com.x/com.x.A$B"))},
        ListingCase{
            "ShortClassName", out("Profile owner ComponentInfo{com.other.mdm/.AdminReceiver}"),
            MdmCheckResult::refused("Device already managed by another MDM: " + other, other)},
        ListingCase{"OwnerOnlyInComponentInfo",
                    out("Device owner: ComponentInfo{com.other.mdm AdminReceiver}"),
                    MdmCheckResult::refused(
                        "Device already managed by another MDM: com.other.mdm AdminReceiver",
                        QStringLiteral("com.other.mdm AdminReceiver"))},
        ListingCase{"OwnerWordsWithoutComponent", out("DEVICE OWNER set, details hidden"),
                    MdmCheckResult::refused("Device already managed by another MDM")},
        ListingCase{"ProfileOwnerWithoutComponent", out("profile owner: user 10"),
                    MdmCheckResult::refused("Device already managed by another MDM")},
        ListingCase{"OfflineOnExitOne", ShellResult{QString(), offline, 1},
                    MdmCheckResult::refused("Unable to verify MDM state: " + offline)},
        ListingCase{
            "UnauthorizedOnExitOne",
            ShellResult{QString(), "error: device unauthorized.\nThis adb server's key", 255},
            MdmCheckResult::refused(
                "Unable to verify MDM state: error: device unauthorized.\nThis adb server's key")},
        ListingCase{"NoDevicesOnExitOne", ShellResult{"", "error: no devices/emulators found", 1},
                    MdmCheckResult::refused(
                        "Unable to verify MDM state: error: no devices/emulators found")},
        ListingCase{"OfflineWordOnExitZeroIsData", out("offline"), MdmCheckResult::allowed()},
        ListingCase{"UnknownCommandOnExitOne", ShellResult{"", "Unknown command: list-owners", 1},
                    MdmCheckResult::allowed()},
        ListingCase{"ComponentOnStandardError",
                    ShellResult{"", "Device owner: com.other.mdm/com.other.mdm.A", 1},
                    MdmCheckResult::refused(
                        "Device already managed by another MDM: com.other.mdm/com.other.mdm.A",
                        QStringLiteral("com.other.mdm/com.other.mdm.A"))}),
    [](const testing::TestParamInfo<ListingCase>& info) { return std::string(info.param.name); });

TEST(MdmCheckResultText, PrintsAbsentFieldsAsNull) {
    EXPECT_EQ(MdmCheckResult::allowed().toString(),
              "MdmCheckResult(canProvision: true, ownerComponent: null, error: null)");
}

}  // namespace
