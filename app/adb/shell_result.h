#pragma once

#include <QString>

// What a device shell command gave back; exit code -1 when it was refused before it ran.
struct ShellResult {
    QString stdOut;
    QString stdErr;
    int exitCode = 0;

    QString toString() const;
};
