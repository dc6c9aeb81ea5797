/*
 * Checks which announced versions isNewerVersion calls newer than the running one, which is its
 * first argument. The table holds the running version at 1.0.4 and varies the announced string,
 * giving one named test per row. The plain test at the end varies both sides, to show that the
 * first differing part decides.
 */
#include "update/version_comparison.h"

#include <gtest/gtest.h>

namespace {

struct VersionCase {
    const char* name;
    const char* announced;
    bool newer;
};

// GoogleTest finds this overload by argument-dependent lookup and prints a failing row as its
// quoted string, which keeps white space visible.
void PrintTo(const VersionCase& c, std::ostream* out) { *out << '"' << c.announced << '"'; }

class IsNewerVersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(IsNewerVersionTest, ComparesTheFirstThreePartsWithTheRunningVersion) {
    // For "1.1" the second part decides, 1 against 0, before the missing third is compared with 4.
    // "1.0.5-beta" reads as 1.0.0, which is below 1.0.4.
    EXPECT_EQ(isNewerVersion(QStringLiteral("1.0.4"), QString::fromUtf8(GetParam().announced)),
              GetParam().newer);
}

INSTANTIATE_TEST_SUITE_P(AgainstOneZeroFour, IsNewerVersionTest,
                         ::testing::Values(VersionCase{"Newer", "1.0.5", true},
                                           VersionCase{"Same", "1.0.4", false},
                                           VersionCase{"Older", "1.0.3", false},
                                           // the missing third part counts as 0
                                           VersionCase{"TwoParts", "1.1", true},
                                           // so do the missing second and third
                                           VersionCase{"OnePart", "2", true},
                                           // a fourth part is never looked at
                                           VersionCase{"FourthPartIgnored", "1.0.4.9", false},
                                           // "5-beta" is no number: 0
                                           VersionCase{"SuffixedPart", "1.0.5-beta", false},
                                           VersionCase{"WhiteSpaceAroundParts", " 1 . 0 . 5", true},
                                           VersionCase{"LeadingSign", "+1.0.5", true},
                                           VersionCase{"Empty", "", false},
                                           VersionCase{"NoDigits", "garbage", false},
                                           // decimal only
                                           VersionCase{"Hexadecimal", "0x2.0.0", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IsNewerVersion, AnOlderRunningVersionLosesAtTheFirstDifferentPart) {
    EXPECT_TRUE(isNewerVersion(QStringLiteral("0.9.9"), QStringLiteral("1.0.0")));
    EXPECT_FALSE(isNewerVersion(QStringLiteral("1.2.0"), QStringLiteral("1.1.9")));
    // The sign is read as part of the number: -1 is below 0, so "0" is newer. Were "-1" read as 0,
    // both sides would be equal.
    EXPECT_TRUE(isNewerVersion(QStringLiteral("-1.0.0"), QStringLiteral("0")));
}

}  // namespace
