#pragma once

#include <QString>

// The outcome of one ADB run. A non-zero exit code is data, not a failure.
struct ProcessOutput {
    int exitCode = 0;
    QString stdOut;
    QString stdErr;
};
