/*
 * Builds and prints APK verdicts: an accepted one has a package name and no error, a rejected one
 * an error and the package name only if given.
 */
#include "provisioning/apk_check_result.h"

#include "provisioning/record_text.h"

ApkCheckResult ApkCheckResult::accepted(QString packageName) {
    return {true, std::move(packageName), std::nullopt};
}

ApkCheckResult ApkCheckResult::rejected(QString error, std::optional<QString> packageName) {
    return {false, std::move(packageName), std::move(error)};
}

QString ApkCheckResult::toString() const {
    return QStringLiteral("ApkCheckResult(valid: %1, packageName: %2, error: %3)")
        .arg(boolText(valid), optionalText(packageName), optionalText(error));
}
