/*
 * Renders the result as one line of text, with an absent error shown as null.
 */
#include "adb/admin_result.h"

using namespace Qt::StringLiterals;

QString AdminResult::toString() const {
    return u"AdminResult(success: "_s + (success ? u"true"_s : u"false"_s) + u", error: "_s +
           error.value_or(u"null"_s) + u')';
}
