/*
 * Runs one table of links through both the trust check and the opener, so the two must agree on
 * every row. The fake platform records the question whether a link can be opened apart from the
 * opening itself, which tells a link refused beforehand from one the system cannot handle. Two
 * further tests use a trusted link with a system that cannot open it or fails to.
 */
#include "update/download_link.h"

#include <gtest/gtest.h>

#include "fake_platform.h"

namespace {

const QString updateHost = QStringLiteral("updates.zentrova.example");

struct LinkCase {
    const char* name;
    const char* link;
    bool trusted;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LinkCase; without it a failing case prints as raw bytes.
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
        // The query list must be empty too: a refused link is dropped before the system is asked
        // about it.
        EXPECT_TRUE(platform.openQueries.isEmpty());
        EXPECT_TRUE(platform.openedUrls.isEmpty());
    }
}

// In UserInfoBeforeOtherHost the text before the @ is user information, so the host is evil.org.
// HostNameSuffix ends in the same letters as the update host but has no dot in front of them, so
// it is no subdomain.
INSTANTIATE_TEST_SUITE_P(
    Links, DownloadLinkTest,
    ::testing::Values(
        LinkCase{"UpdateHost", "https://updates.zentrova.example/zentrova-1.0.5.exe", true},
        LinkCase{"UpperCase", "HTTPS://Updates.Zentrova.Example/zentrova-1.0.5.exe", true},
        LinkCase{"Subdomain", "https://cdn.updates.zentrova.example/zentrova-1.0.5.exe", true},
        LinkCase{"OtherPort", "https://updates.zentrova.example:8443/zentrova-1.0.5.exe", true},
        LinkCase{"PlainHttp", "http://updates.zentrova.example/zentrova-1.0.5.exe", false},
        LinkCase{"Ftp", "ftp://updates.zentrova.example/zentrova-1.0.5.exe", false},
        LinkCase{"OtherHost", "https://downloads.example.org/zentrova-1.0.5.exe", false},
        LinkCase{"HostNameSuffix", "https://evilupdates.zentrova.example/zentrova-1.0.5.exe",
                 false},
        LinkCase{"HostNamePrefix", "https://updates.zentrova.example.evil.org/zentrova-1.0.5.exe",
                 false},
        LinkCase{"UserInfoBeforeOtherHost",
                 "https://updates.zentrova.example@evil.org/zentrova-1.0.5.exe", false},
        LinkCase{"NoScheme", "//updates.zentrova.example/zentrova-1.0.5.exe", false},
        LinkCase{"PathOnly", "/zentrova-1.0.5.exe", false}, LinkCase{"NoHost", "https://", false},
        LinkCase{"BadPort", "https://updates.zentrova.example:port/x", false},
        LinkCase{"Empty", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OpenDownloadUrl, DoesNothingWhenTheSystemCannotOpenTheLink) {
    FakePlatform platform;
    platform.opensUrls = false;
    const QString link = QStringLiteral("https://updates.zentrova.example/zentrova-1.0.5.exe");
    openDownloadUrl(platform, updateHost, UpdateInfo{"1.0.5", link, "", true});
    EXPECT_EQ(platform.openQueries, QList<QUrl>{QUrl(link)});
    EXPECT_TRUE(platform.openedUrls.isEmpty());
}

// The failed attempt is still recorded, so two calls must leave two entries: the first failure
// does not block the second.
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
