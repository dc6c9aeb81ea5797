/*
 * Formats an install's outcome on one line, with the duration cut to whole seconds: 2999 ms reads
 * "2s".
 */
#include "adb/install_result.h"

using namespace Qt::StringLiterals;

QString InstallResult::toString() const {
    const auto wholeSeconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
    return u"InstallResult(success: "_s + (success ? u"true"_s : u"false"_s) + u", error: "_s +
           error.value_or(u"null"_s) + u", duration: "_s + QString::number(wholeSeconds) + u"s)"_s;
}
