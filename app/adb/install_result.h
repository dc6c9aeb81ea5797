/*
 * Carries an install's outcome; by default a failure without error text.
 */
#pragma once

#include <QString>
#include <chrono>
#include <optional>

struct InstallResult {
    bool success = false;
    std::optional<QString> error;
    std::chrono::milliseconds duration{0};

    QString toString() const;
};
