// What a person and a script read on standard output.
#include "cli/output_format.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using Step = AutoProvisionStep;
using Style = OutputFormat::Style;

// The constants below are shared inputs. The same serial also opens the device list further down,
// and every state built by the helper carries it, so changing it changes nearly all expected lines
// in this file.
const QString serial = QStringLiteral("R58M123");
const QString imei = QStringLiteral("354543277454868");
// This refusal is one the formatter recognises. The human line then shows an explanation in place
// of this text, while the JSON line keeps the text under error and adds the explanation under
// cause.
const QString accounts = QStringLiteral(
    "java.lang.IllegalStateException: Not allowed to set the device owner because there are "
    "already some accounts on the device");

// The argument order differs from the struct's: failedStep comes last here but is the fifth member
// of the aggregate. The recorded flag is assigned separately and defaults to false, so a state of
// a run still in progress also carries false.
AutoProvisionState state(Step step, std::optional<QString> imeiRead = std::nullopt,
                         std::optional<QString> error = std::nullopt, bool recorded = false,
                         std::optional<Step> failedStep = std::nullopt) {
    AutoProvisionState published{step, serial, std::move(imeiRead), std::move(error), failedStep};
    published.recorded = recorded;
    return published;
}

// One device for each label the listings can show here. Both listing tests compare the output in
// this order, so a reordered or added row has to be repeated in both.
const QList<Device> attached{
    {"R58M123", "R58M123", DeviceStatus::online},
    {"192.168.1.20:5555", "192.168.1.20:5555", DeviceStatus::offline},
    {"ZX1", "ZX1", DeviceStatus::unauthorized},
    {"emulator-5554", "emulator-5554", DeviceStatus::unknown},
};

TEST(OutputFormat, HumanListingIsSerialTabCardLabel) {
    EXPECT_EQ(OutputFormat(Style::human).devices(attached),
              "R58M123\tConnected\n192.168.1.20:5555\tOffline\nZX1\tUnauthorized\n"
              "emulator-5554\tUnknown\n");
    // With no devices the human text is empty, without even a line break, while the JSON form
    // below still prints an empty array that a script can parse.
    EXPECT_EQ(OutputFormat(Style::human).devices({}), QString());
}

TEST(OutputFormat, JsonListingIsOneArrayOnOneLine) {
    const QString text = OutputFormat(Style::json).devices(attached);
    // A text that ends in a line break and holds exactly one has no other break inside it, which
    // proves the single line before the content is parsed.
    ASSERT_TRUE(text.endsWith(u'\n'));
    EXPECT_EQ(text.count(u'\n'), 1);
    const QJsonArray listing = QJsonDocument::fromJson(text.toUtf8()).array();
    ASSERT_EQ(listing.size(), 4);
    QStringList seen;
    for (const QJsonValue& entry : listing) {
        const QJsonObject device = entry.toObject();
        // QJsonObject returns its keys sorted, so this fixes which members exist and not the order
        // in which they were written.
        EXPECT_EQ(device.keys(), (QStringList{"serial", "status"}));
        seen.append(device["serial"].toString() + ' ' + device["status"].toString());
    }
    EXPECT_EQ(seen, (QStringList{"R58M123 online", "192.168.1.20:5555 offline", "ZX1 unauthorized",
                                 "emulator-5554 unknown"}));
    EXPECT_EQ(OutputFormat(Style::json).devices({}), "[]\n");
}

// The name becomes the suffix of the generated test, so it must be unique within the suite and
// made of letters, digits or underscores.
struct HumanCase {
    const char* name;
    AutoProvisionState state;
    QString line;
};

class HumanStateLine : public ::testing::TestWithParam<HumanCase> {};

TEST_P(HumanStateLine, ReadsAsTheScreenSaysIt) {
    EXPECT_EQ(OutputFormat(Style::human).stateChange(GetParam().state), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    States, HumanStateLine,
    ::testing::Values(
        HumanCase{"Extracting", state(Step::extractingApk),
                  "R58M123  Extracting APK from assets...\n"},
        HumanCase{"Installing", state(Step::installingApk),
                  "R58M123  Installing APK on device...\n"},
        HumanCase{"SettingOwner", state(Step::settingDeviceOwner),
                  "R58M123  Setting device owner...\n"},
        HumanCase{"Rebooting", state(Step::rebooting), "R58M123  Rebooting device...\n"},
        HumanCase{"Provisioned", state(Step::success, imei, std::nullopt, true),
                  "R58M123  provisioned  IMEI 354543277454868\n"},
        HumanCase{"ProvisionedWithoutImei", state(Step::success, std::nullopt, std::nullopt, true),
                  "R58M123  provisioned  IMEI could not be read\n"},
        HumanCase{"FailedWithAKnownCause", state(Step::error, std::nullopt, accounts, true),
                  "R58M123  failed  The phone has an account signed in (such as a Google "
                  "account), so Android refuses a device owner. Remove every account under "
                  "Settings > Accounts, or factory reset the phone and skip adding accounts, "
                  "then retry.\n"},
        HumanCase{
            "FailedWithTheDevicesFirstLine",
            state(Step::error, std::nullopt,
                  QStringLiteral("\n  Error: the moon is in the wrong phase  \nat line 2"), true),
            "R58M123  failed  Error: the moon is in the wrong phase\n"},
        HumanCase{"IdleSaysNothing", AutoProvisionState{}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The expected line is kept as bytes and compared unparsed, because parsing would lose the member
// order that this suite has to hold.
struct JsonCase {
    const char* name;
    AutoProvisionState state;
    QByteArray line;
};

class JsonStateLine : public ::testing::TestWithParam<JsonCase> {};

// Members in the order a person reads them; absent values as null.
TEST_P(JsonStateLine, IsOneObjectOnOneLine) {
    EXPECT_EQ(OutputFormat(Style::json).stateChange(GetParam().state).toUtf8(), GetParam().line);
}

// The running case has recorded set to false yet prints null, since its run has no outcome so far;
// the failed case prints the same false as false. Within the raw strings \n is the two-character
// JSON escape, and the separate "\n" is the real end of the line.
INSTANTIATE_TEST_SUITE_P(
    States, JsonStateLine,
    ::testing::Values(
        JsonCase{"Running", state(Step::installingApk),
                 R"({"serial":"R58M123","step":"installingApk","failedStep":null,"imei":null,)"
                 R"("error":null,)"
                 R"("cause":null,"recorded":null})"
                 "\n"},
        JsonCase{"Provisioned", state(Step::success, imei, std::nullopt, true),
                 R"({"serial":"R58M123","step":"success","failedStep":null,)"
                 R"("imei":"354543277454868","error":null,)"
                 R"("cause":null,"recorded":true})"
                 "\n"},
        JsonCase{"FailedUnrecorded",
                 state(Step::error, std::nullopt, QStringLiteral("line one\n\"two\""), false,
                       Step::installingApk),
                 R"({"serial":"R58M123","step":"error","failedStep":"installingApk","imei":null,)"
                 R"("error":"line one\n\"two\"",)"
                 R"("cause":null,"recorded":false})"
                 "\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OutputFormat, AFailureWithAKnownCauseCarriesItsExplanation) {
    const QJsonObject line =
        QJsonDocument::fromJson(OutputFormat(Style::json)
                                    .stateChange(state(Step::error, std::nullopt, accounts, true))
                                    .toUtf8())
            .object();
    EXPECT_EQ(line["error"].toString(), accounts);
    EXPECT_TRUE(line["cause"].toString().contains("Remove every account"));
}

// The second argument is the step the run had reached. JSON reports it as failedStep, or null when
// there was none, with "interrupted" as the step itself. The human line leaves out both the step
// and whether the run was recorded.
TEST(OutputFormat, AnInterruptedRunSaysSoAndWhere) {
    EXPECT_EQ(OutputFormat(Style::human).interrupted(serial, Step::installingApk, true),
              "R58M123  interrupted\n");
    EXPECT_EQ(
        OutputFormat(Style::json).interrupted(serial, Step::settingDeviceOwner, false).toUtf8(),
        R"({"serial":"R58M123","step":"interrupted","failedStep":"settingDeviceOwner",)"
        R"("imei":null,"error":null,"cause":null,"recorded":false})"
        "\n");
    EXPECT_EQ(OutputFormat(Style::json).interrupted(serial, std::nullopt, false).toUtf8(),
              R"({"serial":"R58M123","step":"interrupted","failedStep":null,)"
              R"("imei":null,"error":null,"cause":null,"recorded":false})"
              "\n");
}

// Here recorded is null rather than false: a waiting device has no run yet that a record could
// lack.
TEST(OutputFormat, ADeviceBeyondTheLimitWaits) {
    EXPECT_EQ(OutputFormat(Style::human).waiting(serial), "R58M123  Waiting...\n");
    EXPECT_EQ(OutputFormat(Style::json).waiting(serial).toUtf8(),
              R"({"serial":"R58M123","step":"waiting","failedStep":null,)"
              R"("imei":null,"error":null,"cause":null,"recorded":null})"
              "\n");
}

}  // namespace
