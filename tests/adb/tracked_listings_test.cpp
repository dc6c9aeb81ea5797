// Reading the adb server's device tracking: its answer, then the listings it pushes.
#include "adb/tracked_listings.h"

#include <gtest/gtest.h>

#include "fake_adb_server.h"

namespace {

// "serial status" per device and one entry per listing, so a row reads like the stream.
QList<QStringList> summary(const QList<QList<Device>>& listings) {
    // A listing without devices still adds an empty entry. That keeps "no devices attached", {{}},
    // apart from "no listing yet", {}.
    QList<QStringList> result;
    for (const QList<Device>& devices : listings) {
        QStringList lines;
        for (const Device& device : devices)
            lines.append(device.serial + ' ' + toString(device.status));
        result.append(lines);
    }
    return result;
}

QByteArray message(const QByteArray& payload) { return FakeAdbServer::message(payload); }

// The consumed count covers complete listings only, each with its four length digits, and leaves
// out an unfinished rest. A reader can drop that many bytes and try again when more have arrived.
// The malformed flag means that more bytes would not help.
struct StreamCase {
    const char* name;
    QByteArray bytes;
    QList<QStringList> listings;
    qsizetype consumed;
    bool malformed = false;
};

class TrackedListingsStream : public ::testing::TestWithParam<StreamCase> {};

TEST_P(TrackedListingsStream, YieldsTheCompleteListingsInOrder) {
    const TrackedListings parsed = parseTrackedListings(GetParam().bytes);
    EXPECT_EQ(summary(parsed.listings), GetParam().listings);
    EXPECT_EQ(parsed.consumed, GetParam().consumed);
    EXPECT_EQ(parsed.malformed, GetParam().malformed);
}

// The length is hexadecimal and does not count itself: 0x0015 is 21, for 13 characters of serial,
// a tab, "device" and a line break. With the four digits the message takes 25 bytes, the count
// expected below.
const QByteArray oneDevice = "0015emulator-5554\tdevice\n";

// Too few bytes are no error: "00" or a cut listing consumes nothing and is not malformed. A
// length must be exactly four hexadecimal digits in either case, so "001B" is 27, while "+00c" and
// " 00c", which a lenient number parser would take for 12, are malformed. An unreadable length
// does not discard what came before it: "GoodThenUnreadable" still yields its listing and 25
// consumed bytes. A state that has no status of its own, such as "recovery", becomes unknown and
// the device stays in the list.
INSTANTIATE_TEST_SUITE_P(
    Quirks, TrackedListingsStream,
    ::testing::Values(
        StreamCase{"NothingYet", "", {}, 0}, StreamCase{"NoDevicesAttached", "0000", {{}}, 4},
        StreamCase{"OneDevice", oneDevice, {{"emulator-5554 DeviceStatus.online"}}, 25},
        StreamCase{"TwoChangesInOneRead",
                   message("R58M\tunauthorized\n") + message("R58M\tdevice\n"),
                   {{"R58M DeviceStatus.unauthorized"}, {"R58M DeviceStatus.online"}},
                   (4 + 18) + (4 + 12)},
        StreamCase{"LengthStillArriving", "00", {}, 0},
        StreamCase{"ListingStillArriving", "0015emulator-55", {}, 0},
        StreamCase{"CompleteThenStillArriving",
                   oneDevice + "0010R58",
                   {{"emulator-5554 DeviceStatus.online"}},
                   25},
        StreamCase{"UpperCaseLengthDigits",
                   "001B192.168.100.20:5555\tdevice\n",
                   {{"192.168.100.20:5555 DeviceStatus.online"}},
                   31},
        StreamCase{"SeveralDevicesEveryState",
                   message("A\tdevice\nB\toffline\nC\tunauthorized\nD\trecovery\n"),
                   {{"A DeviceStatus.online", "B DeviceStatus.offline",
                     "C DeviceStatus.unauthorized", "D DeviceStatus.unknown"}},
                   4 + 45},
        StreamCase{"CrLfLineEnds",
                   message("A\tdevice\r\nB\tunauthorized\r\n"),
                   {{"A DeviceStatus.online", "B DeviceStatus.unauthorized"}},
                   4 + 26},
        StreamCase{"LineWithoutTabIgnored",
                   message("* daemon started successfully\nA\tdevice\n"),
                   {{"A DeviceStatus.online"}},
                   4 + 39},
        StreamCase{"NoFinalLineBreak", message("A\tdevice"), {{"A DeviceStatus.online"}}, 12},
        StreamCase{"LengthNotHexadecimal", "00g5A\tdevice\n", {}, 0, true},
        StreamCase{"LengthWithASign", "+00cA\tdevice\n", {}, 0, true},
        StreamCase{"LengthWithASpace", " 00cA\tdevice\n", {}, 0, true},
        StreamCase{"GoodThenUnreadable",
                   oneDevice + "zzzz",
                   {{"emulator-5554 DeviceStatus.online"}},
                   25,
                   true},
        StreamCase{"NotUtf8", "0002\xff\xfe", {}, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Kept in the unnamed namespace: fake_adb_test.cpp has a different type of the same name, and the
// two would clash if both were visible to one program's linker.
struct AnswerCase {
    const char* name;
    QByteArray bytes;
    TrackingAnswer::Kind kind;
    qsizetype consumed;
    QString reason;
};

class TrackingAnswerRead : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(TrackingAnswerRead, TellsWhetherTheServerTracks) {
    const TrackingAnswer answer = readTrackingAnswer(GetParam().bytes);
    EXPECT_EQ(answer.kind, GetParam().kind);
    EXPECT_EQ(answer.consumed, GetParam().consumed);
    EXPECT_EQ(answer.reason, GetParam().reason);
}

using Kind = TrackingAnswer::Kind;

// An accepted answer consumes just the four bytes of "OKAY". In "OKAY0000" the rest is already the
// first listing and has to be left for parseTrackedListings(). A refusal is consumed whole: 4 for
// "FAIL", 4 for the length and 0x14, that is 20, for the reason make 28. Until the reason is
// complete the answer stays incomplete, consumes nothing and gives no partial reason. Text that
// can no longer become either answer is malformed at once.
INSTANTIATE_TEST_SUITE_P(
    Answers, TrackingAnswerRead,
    ::testing::Values(AnswerCase{"NothingYet", "", Kind::incomplete, 0, {}},
                      AnswerCase{"StatusStillArriving", "OKA", Kind::incomplete, 0, {}},
                      AnswerCase{"Okay", "OKAY", Kind::accepted, 4, {}},
                      AnswerCase{"OkayWithTheFirstListing", "OKAY0000", Kind::accepted, 4, {}},
                      AnswerCase{"Refused", "FAIL0014unknown host service", Kind::refused, 28,
                                 QStringLiteral("unknown host service")},
                      AnswerCase{
                          "RefusalStillArriving", "FAIL0014unknown", Kind::incomplete, 0, {}},
                      AnswerCase{"RefusalWithoutLength", "FAILzzzz", Kind::malformed, 0, {}},
                      AnswerCase{"SomethingElse", "HTTP/1.1 400", Kind::malformed, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
