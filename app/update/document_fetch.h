#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>

// The body of a 200 answer to one GET, with the answer's Content-Type.
struct FetchedDocument {
    QByteArray body;
    QByteArray contentType;
};

// One GET of `location` that must be done, answer body included, within `limit`; nothing on
// any failure. Each call uses a client of its own, gone when the request ends.
using DocumentFetch = std::function<QCoro::Task<std::optional<FetchedDocument>>(
    QUrl location, std::chrono::milliseconds limit)>;
