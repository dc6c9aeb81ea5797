/*
 * Turns the version macro, a string literal from the build, into a QString.
 */
#include "core/program_version.h"

QString builtInProgramVersion() { return QStringLiteral(ZENTROVA_VERSION); }
