// The real platform's own facts that do not depend on the machine.
#include "core/system_platform.h"

#include <gtest/gtest.h>

namespace {

// Outside Windows no version resource exists: the version the build was made as stands in.
TEST(SystemPlatform, ProgramVersionIsTheReleaseNumber) {
    EXPECT_EQ(SystemPlatform().programVersion(), QStringLiteral(ZENTROVA_VERSION));
}

TEST(SystemPlatform, CannotOpenALinkWithoutAScheme) {
    EXPECT_FALSE(SystemPlatform().canOpenUrl(QUrl(QStringLiteral("/zentrova-1.0.5.exe"))));
    EXPECT_FALSE(SystemPlatform().canOpenUrl(QUrl()));
}

}  // namespace
