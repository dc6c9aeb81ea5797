/*
 * Carries the outcome of an admin command, a failure unless set otherwise.
 */
#pragma once

#include <QString>
#include <optional>

struct AdminResult {
    bool success = false;
    std::optional<QString> error;

    QString toString() const;
};
