// Which attached devices `run` provisions, and when it refuses before anything runs.
#include <gtest/gtest.h>

#include "cli/run_command.h"
#include "cli/subcommand.h"

namespace {

using S = DeviceStatus;

// B stands before A so that listed order and sorted order differ; a result of B, A can then only
// come from the listing. Only these two are online, the other two each cover a status that is
// refused.
const QList<Device> attached{
    {"B", "B", S::online},
    {"A", "A", S::online},
    {"U", "U", S::unauthorized},
    {"O", "O", S::offline},
};

// Base of the two builders below. It names no serials and leaves the all flag at its default, so
// each builder adds exactly one way of choosing devices.
CommandLine run() {
    CommandLine line;
    line.request = CommandLine::Request::command;
    line.command = subcommandNamed(u"run");
    return line;
}

CommandLine all() {
    CommandLine line = run();
    line.all = true;
    return line;
}

CommandLine named(QStringList serials) {
    CommandLine line = run();
    line.serials = std::move(serials);
    return line;
}

// The alternative held by expected decides which half of the test runs: a list of serials means
// the choice must succeed, a single string is the exact text of the refusal.
struct TargetCase {
    const char* name;
    CommandLine options;
    QList<Device> attached;
    std::variant<QStringList, QString> expected;  // the serials, or the refusal
    // Left empty, it still asserts something: no chosen device may be marked as sharing its
    // serial.
    QStringList sharing{};                        // of those serials, the ones never asked
};

class RunTargets : public ::testing::TestWithParam<TargetCase> {};

TEST_P(RunTargets, AreTheConnectedOnesAsked) {
    const auto chosen = RunCommand::targets(GetParam().options, GetParam().attached);
    if (const auto* serials = std::get_if<QStringList>(&GetParam().expected)) {
        // The check has to be fatal, since std::get on the wrong alternative throws. The streamed
        // message is evaluated only on failure, when the refusal is what the variant holds.
        ASSERT_TRUE(std::holds_alternative<QList<BatchDevice>>(chosen))
            << std::get<UsageError>(chosen).message.toStdString();
        QStringList chosenSerials;
        QStringList sharing;
        for (const BatchDevice& device : std::get<QList<BatchDevice>>(chosen)) {
            chosenSerials.append(device.device.serial);
            // Collected per device and not per serial: two online devices that both report S give
            // S twice here, while A between them is absent.
            if (device.sharesSerial) sharing.append(device.device.serial);
        }
        EXPECT_EQ(chosenSerials, *serials);
        EXPECT_EQ(sharing, GetParam().sharing);
    } else {
        ASSERT_TRUE(std::holds_alternative<UsageError>(chosen));
        EXPECT_EQ(std::get<UsageError>(chosen).message, std::get<QString>(GetParam().expected));
    }
}

// A single unusable name refuses the whole request: asking for A and Z yields only the message
// about Z, although A is online. With the all flag, devices that are not online are passed over
// instead, and a refusal comes only when none is left. A serial counts as shared even when its
// second holder is offline and so not chosen itself.
INSTANTIATE_TEST_SUITE_P(
    Choices, RunTargets,
    ::testing::Values(
        TargetCase{"AllConnectedInListedOrder", all(), attached, QStringList{"B", "A"}},
        TargetCase{"AllWithNoneConnected",
                   all(),
                   {{"U", "U", S::unauthorized}},
                   QStringLiteral("No Connected device to provision")},
        TargetCase{"AllWithNothingAttached",
                   all(),
                   {},
                   QStringLiteral("No Connected device to provision")},
        TargetCase{"NamedInTheirOrder", named({"A", "B"}), attached, QStringList{"A", "B"}},
        // Two listed devices that report one serial: neither can be told apart with -s.
        TargetCase{"AllWithTwoDevicesOfOneSerial",
                   all(),
                   {{"S", "S", S::online}, {"A", "A", S::online}, {"S", "S", S::online}},
                   QStringList{"S", "A", "S"},
                   {"S", "S"}},
        TargetCase{"NamedSharingItsSerialWithAnOfflineDevice",
                   named({"S"}),
                   {{"S", "S", S::online}, {"S", "S", S::offline}},
                   QStringList{"S"},
                   {"S"}},
        TargetCase{"NamedButNotAttached", named({"A", "Z"}), attached,
                   QStringLiteral("Device Z is not attached")},
        TargetCase{"NamedButUnauthorized", named({"U"}), attached,
                   QStringLiteral("Device U is Unauthorized, not Connected")},
        TargetCase{"NamedButOffline", named({"A", "O"}), attached,
                   QStringLiteral("Device O is Offline, not Connected")}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
