/*
 * Formats a shell result by its exit code and the length of stdout, leaving out the output itself.
 */
#include "adb/shell_result.h"

using namespace Qt::StringLiterals;

QString ShellResult::toString() const {
    return u"ShellResult(exitCode: "_s + QString::number(exitCode) + u", stdout: "_s +
           QString::number(stdOut.size()) + u" chars)"_s;
}
