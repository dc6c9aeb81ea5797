#pragma once

#include <QString>

// Whether `announced` is a higher release than `current`: both are read as dotted numbers and
// only the first three parts count; a part that is not a whole decimal number, or is missing,
// counts as 0.
bool isNewerVersion(const QString& current, const QString& announced);
