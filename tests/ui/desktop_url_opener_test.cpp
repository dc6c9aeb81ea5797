// The window's way of opening links, in the test's (offscreen) Qt application.
#include "ui/navigator/desktop_url_opener.h"

#include <gtest/gtest.h>

namespace {

TEST(DesktopUrlOpener, CannotOpenALinkWithoutAScheme) {
    EXPECT_FALSE(DesktopUrlOpener().canOpen(QUrl(QStringLiteral("/zentrova-1.0.5.exe"))));
    EXPECT_FALSE(DesktopUrlOpener().canOpen(QUrl()));
}

TEST(DesktopUrlOpener, CanOpenAWebLinkInAWindowedProgram) {
    EXPECT_TRUE(DesktopUrlOpener().canOpen(
        QUrl(QStringLiteral("https://updates.zentrova.example/zentrova-1.0.5.exe"))));
}

}  // namespace
