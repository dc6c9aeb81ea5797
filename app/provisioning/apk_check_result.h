#pragma once

#include <QString>
#include <optional>

// Whether an APK may be installed: the package its manifest declares and, if not, why.
struct ApkCheckResult {
    bool valid = false;
    std::optional<QString> packageName;
    std::optional<QString> error;

    static ApkCheckResult accepted(QString packageName);
    static ApkCheckResult rejected(QString error, std::optional<QString> packageName = {});

    QString toString() const;
};
