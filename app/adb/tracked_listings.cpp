/*
 * Cuts the byte stream of the adb server's device tracking into an answer and listings. Both
 * readers work on a view of what has arrived and keep no state: they report how many bytes they
 * used, and the caller removes those and calls again with the rest plus new bytes. messageAt() is
 * the shared step that tells a complete message from one still arriving and from bytes that are no
 * message.
 */
#include "adb/tracked_listings.h"

#include <QStringDecoder>
#include <optional>

#include "adb/device_listing.h"

namespace {

constexpr qsizetype lengthDigits = 4;

// One length-prefixed message at `offset`: its payload, or nothing while it is incomplete.
struct Message {
    bool complete = false;
    bool malformed = false;
    QByteArrayView payload;
    qsizetype end = 0;
};

int hexValue(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    return -1;
}

// The four digits exactly: no sign, no space, no "0x".
std::optional<qsizetype> hexLength(QByteArrayView digits) {
    // "001a" goes through 0, 0, 1 and 1 * 16 + 10, which gives 26.
    qsizetype length = 0;
    for (const char digit : digits) {
        const int value = hexValue(digit);
        if (value < 0) return std::nullopt;
        length = length * 16 + value;
    }
    return length;
}

Message messageAt(QByteArrayView bytes, qsizetype offset) {
    if (bytes.size() - offset < lengthDigits) return {};
    const std::optional<qsizetype> length = hexLength(bytes.sliced(offset, lengthDigits));
    if (!length) return {false, true, {}, 0};
    // For "0005hello" at offset 0 the end is 0 + 4 + 5 = 9; with only 7 bytes there so far, the
    // message is incomplete and is read again from its start later.
    const qsizetype end = offset + lengthDigits + *length;
    if (bytes.size() < end) return {};
    return {true, false, bytes.sliced(offset + lengthDigits, *length), end};
}

std::optional<QString> decodeUtf8(QByteArrayView bytes) {
    // Stateless makes a character cut off at the end an error; the payload is whole, so no later
    // bytes could complete it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

}  // namespace

TrackingAnswer readTrackingAnswer(QByteArrayView bytes) {
    using Kind = TrackingAnswer::Kind;
    if (bytes.size() < 4) return {};
    const QByteArrayView status = bytes.first(4);
    if (status == "OKAY") return {Kind::accepted, 4, QString()};
    if (status != "FAIL") return {Kind::malformed, 0, QString()};
    const Message message = messageAt(bytes, 4);
    if (message.malformed) return {Kind::malformed, 0, QString()};
    if (!message.complete) return {};
    // Unlike a listing, a reason that is not valid UTF-8 is still accepted, with replacement
    // characters: it is only shown.
    return {Kind::refused, message.end, QString::fromUtf8(message.payload).trimmed()};
}

TrackedListings parseTrackedListings(QByteArrayView bytes) {
    TrackedListings result;
    while (true) {
        // `consumed` is also the offset of the next message. It moves on only after a listing was
        // appended, so at each return it covers just the listings given back.
        const Message message = messageAt(bytes, result.consumed);
        if (message.malformed) {
            result.malformed = true;
            return result;
        }
        if (!message.complete) return result;
        const std::optional<QString> lines = decodeUtf8(message.payload);
        if (!lines) {
            result.malformed = true;
            return result;
        }
        // An empty payload ("0000") still appends a listing, one without devices, which is how the
        // last device's removal shows.
        result.listings.append(parseDeviceLines(lines->split(u'\n')));
        result.consumed = message.end;
    }
}
