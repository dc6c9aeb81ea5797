// The real platform's own facts that do not depend on the machine.
#include "core/system_platform.h"

#include <gtest/gtest.h>

TEST(SystemPlatform, ProgramVersionIsTheReleaseNumber) {
    EXPECT_EQ(SystemPlatform().programVersion(), QStringLiteral("1.0.4"));
}
