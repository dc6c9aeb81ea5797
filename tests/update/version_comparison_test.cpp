#include "update/version_comparison.h"

#include <gtest/gtest.h>

namespace {

struct VersionCase {
    const char* announced;
    bool newer;
};

void PrintTo(const VersionCase& c, std::ostream* out) { *out << '"' << c.announced << '"'; }

class IsNewerVersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(IsNewerVersionTest, ComparesTheFirstThreePartsWithTheRunningVersion) {
    EXPECT_EQ(isNewerVersion(QStringLiteral("1.0.4"), QString::fromUtf8(GetParam().announced)),
              GetParam().newer);
}

INSTANTIATE_TEST_SUITE_P(
    AgainstOneZeroFour, IsNewerVersionTest,
    ::testing::Values(VersionCase{"1.0.5", true}, VersionCase{"1.0.4", false},
                      VersionCase{"1.0.3", false},
                      VersionCase{"1.1", true},          // the missing third part counts as 0
                      VersionCase{"2", true},            // so do the missing second and third
                      VersionCase{"1.0.4.9", false},     // a fourth part is never looked at
                      VersionCase{"1.0.5-beta", false},  // "5-beta" is no number: 0
                      VersionCase{" 1 . 0 . 5", true},   // white space around parts
                      VersionCase{"+1.0.5", true},       // a leading sign
                      VersionCase{"", false}, VersionCase{"garbage", false},
                      VersionCase{"0x2.0.0", false}));  // decimal only

TEST(IsNewerVersion, AnOlderRunningVersionLosesAtTheFirstDifferentPart) {
    EXPECT_TRUE(isNewerVersion(QStringLiteral("0.9.9"), QStringLiteral("1.0.0")));
    EXPECT_FALSE(isNewerVersion(QStringLiteral("1.2.0"), QStringLiteral("1.1.9")));
    EXPECT_TRUE(isNewerVersion(QStringLiteral("-1.0.0"), QStringLiteral("0")));
}

}  // namespace
