#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

#include "adb/device.h"

// The adb server's device tracking ("host:track-devices" on its socket). The server answers
// "OKAY", or "FAIL" and a message; after "OKAY" it sends the whole device list as one message
// now and again at every change. A message is four hexadecimal digits giving its length, then
// that many bytes: listing lines ("serial<TAB>state"), without a header.

// The server's answer to the request, read from the start of the connection.
struct TrackingAnswer {
    enum class Kind { incomplete, accepted, refused, malformed };
    Kind kind = Kind::incomplete;
    qsizetype consumed = 0;  // bytes of the answer; the listings follow an accepted one
    QString reason;          // the server's own text when it refused
};
TrackingAnswer readTrackingAnswer(QByteArrayView bytes);

// The complete listings at the start of `bytes` (what followed "OKAY"), in the order sent.
struct TrackedListings {
    QList<QList<Device>> listings;
    qsizetype consumed = 0;  // bytes of those listings; the rest is a listing still arriving
    bool malformed = false;  // no tracking stream: a length that is not hexadecimal, text that
                             // is not UTF-8; nothing after it can be read
};
TrackedListings parseTrackedListings(QByteArrayView bytes);
