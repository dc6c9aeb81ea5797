#pragma once

#include <QString>

#include "adb/process_output.h"
#include "adb/shell_result.h"

// Device answers are judged on standard output and standard error together, in that order.
inline QString combinedOutput(const QString& stdOut, const QString& stdErr) {
    return stdOut + u'\n' + stdErr;
}

inline QString combinedOutput(const ProcessOutput& output) {
    return combinedOutput(output.stdOut, output.stdErr);
}

inline QString combinedOutput(const ShellResult& result) {
    return combinedOutput(result.stdOut, result.stdErr);
}
