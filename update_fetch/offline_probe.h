#pragma once

#include <string_view>

// True only when `location` (an https URL, fully encoded) is surely out of reach: no proxy applies
// to it and its host's name does not resolve. It asks libproxy, the library Qt's network stack
// asks on Linux, and the system's resolver, so that offline the helper ends without loading Qt.
// Anything it cannot settle (another platform, no libproxy, an address it cannot read) is false,
// and the request module then decides with Qt's own rules.
bool isSurelyOffline(std::string_view location);
