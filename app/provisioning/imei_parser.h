#pragma once

#include <QString>
#include <optional>

// The IMEI in the parcel dump of the IMEI query: the first 15 digits found in its quoted
// columns, or nothing.
std::optional<QString> parseImei(const QString& dump);
