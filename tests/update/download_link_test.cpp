#include "update/download_link.h"

#include <gtest/gtest.h>

#include "fake_platform.h"

namespace {

const QString updateHost = QStringLiteral("updates.zentrova.example");

struct LinkCase {
    const char* link;
    bool trusted;
};

void PrintTo(const LinkCase& c, std::ostream* out) { *out << '"' << c.link << '"'; }

class DownloadLinkTest : public ::testing::TestWithParam<LinkCase> {
protected:
    FakePlatform platform;
};

TEST_P(DownloadLinkTest, IsTrustedOnlyAsHttpsOnTheUpdateHostOrASubdomain) {
    EXPECT_EQ(isTrustedDownloadLink(QString::fromUtf8(GetParam().link), updateHost),
              GetParam().trusted);
}

TEST_P(DownloadLinkTest, OnlyATrustedLinkReachesTheOpener) {
    const QString link = QString::fromUtf8(GetParam().link);
    openDownloadUrl(platform, updateHost, UpdateInfo{"1.0.5", link, "", true});
    if (GetParam().trusted) {
        EXPECT_EQ(platform.openQueries, QList<QUrl>{QUrl(link)});
        EXPECT_EQ(platform.openedUrls, QList<QUrl>{QUrl(link)});
    } else {
        EXPECT_TRUE(platform.openQueries.isEmpty());
        EXPECT_TRUE(platform.openedUrls.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Links, DownloadLinkTest,
    ::testing::Values(
        LinkCase{"https://updates.zentrova.example/zentrova-1.0.5.exe", true},
        LinkCase{"HTTPS://Updates.Zentrova.Example/zentrova-1.0.5.exe", true},
        LinkCase{"https://cdn.updates.zentrova.example/zentrova-1.0.5.exe", true},
        LinkCase{"https://updates.zentrova.example:8443/zentrova-1.0.5.exe", true},
        LinkCase{"http://updates.zentrova.example/zentrova-1.0.5.exe", false},
        LinkCase{"ftp://updates.zentrova.example/zentrova-1.0.5.exe", false},
        LinkCase{"https://downloads.example.org/zentrova-1.0.5.exe", false},
        LinkCase{"https://evilupdates.zentrova.example/zentrova-1.0.5.exe", false},
        LinkCase{"https://updates.zentrova.example.evil.org/zentrova-1.0.5.exe", false},
        LinkCase{"https://updates.zentrova.example@evil.org/zentrova-1.0.5.exe", false},
        LinkCase{"//updates.zentrova.example/zentrova-1.0.5.exe", false},
        LinkCase{"/zentrova-1.0.5.exe", false}, LinkCase{"https://", false},
        LinkCase{"https://updates.zentrova.example:port/x", false}, LinkCase{"", false}));

TEST(OpenDownloadUrl, DoesNothingWhenTheSystemCannotOpenTheLink) {
    FakePlatform platform;
    platform.opensUrls = false;
    const QString link = QStringLiteral("https://updates.zentrova.example/zentrova-1.0.5.exe");
    openDownloadUrl(platform, updateHost, UpdateInfo{"1.0.5", link, "", true});
    EXPECT_EQ(platform.openQueries, QList<QUrl>{QUrl(link)});
    EXPECT_TRUE(platform.openedUrls.isEmpty());
}

TEST(OpenDownloadUrl, AFailedOpeningCanBeTriedAgain) {
    FakePlatform platform;
    platform.openSucceeds = false;
    const QString link = QStringLiteral("https://updates.zentrova.example/zentrova-1.0.5.exe");
    const UpdateInfo release{"1.0.5", link, "", true};
    openDownloadUrl(platform, updateHost, release);
    openDownloadUrl(platform, updateHost, release);
    EXPECT_EQ(platform.openedUrls, QList<QUrl>({QUrl(link), QUrl(link)}));
}

}  // namespace
