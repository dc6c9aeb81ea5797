#pragma once

#include <QString>
#include <optional>

// Field texts shared by the records' text forms: absent values print as null.
inline QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

inline QString optionalText(const std::optional<QString>& value) {
    return value.value_or(QStringLiteral("null"));
}
