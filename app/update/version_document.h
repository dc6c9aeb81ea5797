#pragma once

#include <QByteArrayView>
#include <optional>

#include "update/update_info.h"

// Reads the update endpoint's answer body as the version document. The body is decoded by its
// Content-Type: the named charset when there is one, UTF-8 for application/json without one,
// ISO-8859-1 otherwise. Nothing when the body cannot be decoded, is not a JSON object, or has
// "version", "download_url" or "release_notes" of a type other than string (null and absent
// members read as empty). `updateAvailable` is always false here.
std::optional<UpdateInfo> parseVersionDocument(QByteArrayView body, QByteArrayView contentType);
