#pragma once

#include <QString>

// The rules every outside text passes before it may enter an ADB command line. Pure functions:
// no I/O, no locale, case-sensitive, and a trailing line break never matches.

// 1 to 64 characters of ASCII letters, digits, '.', ':', '_' and '-'.
bool isValidSerial(const QString& serial);

// Non-empty, free of shell metacharacters, ending in ".apk" in any letter case.
bool isValidApkPath(const QString& path);

// package/class, each part an ASCII letter followed by letters, digits, '.' or '_'.
bool isValidAdminComponent(const QString& component);

// Only the agent's own package may be installed; the comparison is exact.
bool isAllowedPackage(const QString& packageName);
