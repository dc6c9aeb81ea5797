// Feeds arbitrary bytes of the adb server's device tracking to its readers. Input: one byte that
// picks where the stream is cut in two, then the stream. Reading it in two pieces (the rest of
// the first piece carried over, as the tracker does) must give the listings of reading it at
// once, never a device without a serial, and never more bytes taken than were given.
#include <cstdint>
#include <cstdlib>

#include "adb/tracked_listings.h"

namespace {

void checkDevices(const TrackedListings& read) {
    for (const QList<Device>& devices : read.listings) {
        for (const Device& device : devices) {
            if (device.serial.isEmpty()) std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const QByteArray stream(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const qsizetype cut = stream.isEmpty() ? 0 : data[0] % (stream.size() + 1);

    const TrackingAnswer answer = readTrackingAnswer(stream);
    if (answer.consumed < 0 || answer.consumed > stream.size()) std::abort();

    const TrackedListings whole = parseTrackedListings(stream);
    if (whole.consumed < 0 || whole.consumed > stream.size()) std::abort();
    checkDevices(whole);

    const TrackedListings first = parseTrackedListings(stream.first(cut));
    if (first.malformed) return 0;  // the stream ends there for the tracker
    const TrackedListings second = parseTrackedListings(stream.sliced(first.consumed));
    QList<QList<Device>> pieced = first.listings + second.listings;
    if (pieced.size() != whole.listings.size() || second.malformed != whole.malformed) {
        std::abort();
    }
    for (qsizetype i = 0; i < pieced.size(); ++i) {
        if (pieced[i].size() != whole.listings[i].size()) std::abort();
        for (qsizetype j = 0; j < pieced[i].size(); ++j) {
            if (pieced[i][j].serial != whole.listings[i][j].serial ||
                pieced[i][j].status != whole.listings[i][j].status) {
                std::abort();
            }
        }
    }
    return 0;
}
