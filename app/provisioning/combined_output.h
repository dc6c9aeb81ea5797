#pragma once

#include "adb/shell_result.h"

// Device answers are judged on standard output and standard error together, in that order.
inline QString combinedOutput(const ShellResult& result) {
    return result.stdOut + u'\n' + result.stdErr;
}
