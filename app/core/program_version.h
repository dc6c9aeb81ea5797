#pragma once

#include <QString>

// The version this build was made as ("major.minor.patch"), set once in the build: what the
// header shows, and what the update check compares with when the running program's version
// information cannot be read.
QString builtInProgramVersion();
