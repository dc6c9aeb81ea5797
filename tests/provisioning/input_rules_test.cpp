/*
 * Checks four yes-or-no rules for text that becomes part of adb commands: the device serial, the
 * APK path, the admin component and the package name. Each rule has its own parameterised suite,
 * which passes the text of a table row to one validator and compares the answer with the expected
 * flag. The suites share the row type, its printer and the function that names the tests. Most
 * refused rows break a rule in a single spot, so a failing row points to the character or form
 * that was let through.
 */
#include "provisioning/input_rules.h"

#include <gtest/gtest.h>

#include "provisioning/agent_package.h"

namespace {

// One row of a table. `name` becomes part of the test's name, so it may hold only letters, digits
// and underscores and must be unique within its table.
struct RuleCase {
    const char* name;
    QString text;
    bool expected;
};

// Makes GoogleTest show the row's name in a failure instead of the raw bytes of the struct.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

std::string caseName(const testing::TestParamInfo<RuleCase>& info) { return info.param.name; }

// An empty class per rule gives each table its own suite. That is why the prefix `Table` and row
// names such as "Empty" can be used again without a clash.
class SerialRule : public testing::TestWithParam<RuleCase> {};

TEST_P(SerialRule, JudgesSerial) { EXPECT_EQ(isValidSerial(GetParam().text), GetParam().expected); }

// Accepted are 1 to 64 ASCII letters, digits and the marks . : _ and -, so 64 characters pass and
// 65 do not. The trailing line feed matters because a regular expression closed with $ would still
// match before it. The Arabic-Indic digit catches a check that takes any Unicode digit. The NUL is
// appended as a character of its own, so the string really has four characters and cannot pass as
// "abc".
INSTANTIATE_TEST_SUITE_P(
    Table, SerialRule,
    testing::Values(RuleCase{"UsbSerial", QStringLiteral("R58M12ABCDE"), true},
                    RuleCase{"Emulator", QStringLiteral("emulator-5554"), true},
                    RuleCase{"HostAndPort", QStringLiteral("192.168.1.20:5555"), true},
                    RuleCase{"AllowedPunctuation", QStringLiteral("a.b:c_d-e"), true},
                    RuleCase{"Exactly64", QString(64, u'a'), true},
                    RuleCase{"Length65", QString(65, u'a'), false},
                    RuleCase{"Empty", QString(), false},
                    RuleCase{"Space", QStringLiteral("abc def"), false},
                    RuleCase{"Slash", QStringLiteral("abc/def"), false},
                    RuleCase{"DoubleQuote", QStringLiteral("abc\"def"), false},
                    RuleCase{"SingleQuote", QStringLiteral("abc'def"), false},
                    RuleCase{"TrailingLineFeed", QStringLiteral("abc\n"), false},
                    RuleCase{"TrailingCarriageReturnLineFeed", QStringLiteral("abc\r\n"), false},
                    RuleCase{"LineBreakInside", QStringLiteral("abc\ndef"), false},
                    RuleCase{"Semicolon", QStringLiteral("abc;reboot"), false},
                    RuleCase{"CommandSubstitution", QStringLiteral("$(reboot)"), false},
                    RuleCase{"Ampersand", QStringLiteral("a&&b"), false},
                    RuleCase{"Pipe", QStringLiteral("a|b"), false},
                    RuleCase{"Backtick", QStringLiteral("a`b`"), false},
                    RuleCase{"NonAsciiLetter", QStringLiteral("séri"), false},
                    RuleCase{"NonAsciiDigit", QStringLiteral("abc\u0661"),
                             false},  // Arabic-Indic one
                    RuleCase{"Tab", QStringLiteral("abc\tdevice"), false},
                    RuleCase{"NulCharacter", QStringLiteral("abc") + QChar(u'\0'), false}),
    caseName);

class ApkPathRule : public testing::TestWithParam<RuleCase> {};

TEST_P(ApkPathRule, JudgesPath) { EXPECT_EQ(isValidApkPath(GetParam().text), GetParam().expected); }

// The path must end in ".apk" in any letter case, and the bare suffix is enough: four characters
// pass, "apk" does not. Spaces, quotes, backslashes and non-ASCII letters are allowed because real
// folders contain them, while characters with a meaning to a shell are refused. Each bracket also
// has a row of its own, since a row with a pair would still be refused if one half dropped out of
// the rule.
INSTANTIATE_TEST_SUITE_P(
    Table, ApkPathRule,
    testing::Values(RuleCase{"Plain", QStringLiteral("/tmp/ZENTROVA.apk"), true},
                    RuleCase{"UpperCaseSuffix", QStringLiteral("/tmp/AGENT.APK"), true},
                    RuleCase{"MixedCaseSuffix", QStringLiteral("/tmp/agent.ApK"), true},
                    RuleCase{"WindowsPath",
                             QStringLiteral("C:\\Users\\Tech\\AppData\\Local\\Temp\\ZENTROVA.apk"),
                             true},
                    RuleCase{"SpacesAndQuotes", QStringLiteral("/tmp/my 'agent' \"x\".apk"), true},
                    RuleCase{"NonAsciiLetters", QStringLiteral("/tmp/πÇ现代-български.apk"), true},
                    RuleCase{"SuffixAlone", QStringLiteral(".apk"), true},
                    RuleCase{"Empty", QString(), false},
                    RuleCase{"TooShort", QStringLiteral("apk"), false},
                    RuleCase{"BackupSuffix", QStringLiteral("/tmp/agent.apk.bak"), false},
                    RuleCase{"TrailingLineFeed", QStringLiteral("/tmp/agent.apk\n"), false},
                    RuleCase{"CopyNumber", QStringLiteral("/tmp/agent (1).apk"), false},
                    RuleCase{"Semicolon", QStringLiteral("/tmp/a;reboot;.apk"), false},
                    RuleCase{"Ampersand", QStringLiteral("/tmp/a&b.apk"), false},
                    RuleCase{"Pipe", QStringLiteral("/tmp/a|b.apk"), false},
                    RuleCase{"Backtick", QStringLiteral("/tmp/`id`.apk"), false},
                    RuleCase{"Dollar", QStringLiteral("/tmp/$HOME.apk"), false},
                    RuleCase{"OpeningRoundBracket", QStringLiteral("/tmp/a(1.apk"), false},
                    RuleCase{"ClosingRoundBracket", QStringLiteral("/tmp/a1).apk"), false},
                    RuleCase{"OpeningCurlyBracket", QStringLiteral("/tmp/a{1.apk"), false},
                    RuleCase{"ClosingCurlyBracket", QStringLiteral("/tmp/a1}.apk"), false},
                    RuleCase{"OpeningSquareBracket", QStringLiteral("/tmp/a[1.apk"), false},
                    RuleCase{"ClosingSquareBracket", QStringLiteral("/tmp/a1].apk"), false},
                    RuleCase{"CurlyBrackets", QStringLiteral("/tmp/{a}.apk"), false},
                    RuleCase{"SquareBrackets", QStringLiteral("/tmp/[a].apk"), false},
                    RuleCase{"LessThan", QStringLiteral("/tmp/<a.apk"), false},
                    RuleCase{"GreaterThan", QStringLiteral("/tmp/>a.apk"), false},
                    RuleCase{"Exclamation", QStringLiteral("/tmp/a!.apk"), false}),
    caseName);

class ComponentRule : public testing::TestWithParam<RuleCase> {};

TEST_P(ComponentRule, JudgesComponent) {
    EXPECT_EQ(isValidAdminComponent(GetParam().text), GetParam().expected);
}

// The form is package, one slash, then the class name written in full; the short form with a
// leading dot is refused. The first row uses the constant itself, so tightening the rule until it
// no longer accepts the agent's own component fails here. A $ is refused even though Java uses it
// in the names of nested classes, because a shell would expand it.
INSTANTIATE_TEST_SUITE_P(
    Table, ComponentRule,
    testing::Values(RuleCase{"AgentComponent", AgentPackage::adminComponent, true},
                    RuleCase{"ShortClassForm", QStringLiteral("com.morvell.emm/.Receiver"), false},
                    RuleCase{"DollarInClass", QStringLiteral("com.a/com.a.Outer$Inner"), false},
                    RuleCase{"NoSlash", QStringLiteral("com.morvell.emm"), false},
                    RuleCase{"TwoSlashes", QStringLiteral("a/b/c"), false},
                    RuleCase{"PackageStartsWithDigit", QStringLiteral("1com/a.B"), false},
                    RuleCase{"TrailingLineFeed", AgentPackage::adminComponent + u'\n', false},
                    RuleCase{"Space", QStringLiteral("com.a/com.a.B c"), false},
                    RuleCase{"Empty", QString(), false}),
    caseName);

class AllowedPackageRule : public testing::TestWithParam<RuleCase> {};

TEST_P(AllowedPackageRule, JudgesPackage) {
    EXPECT_EQ(isAllowedPackage(GetParam().text), GetParam().expected);
}

// The name must match exactly, including letter case. The debug row begins with the accepted name,
// so a prefix comparison would wrongly let it pass.
INSTANTIATE_TEST_SUITE_P(
    Table, AllowedPackageRule,
    testing::Values(RuleCase{"Agent", QStringLiteral("com.morvell.emm"), true},
                    RuleCase{"DebugVariant", QStringLiteral("com.morvell.emm.debug"), false},
                    RuleCase{"OtherCase", QStringLiteral("com.Morvell.emm"), false},
                    RuleCase{"TrailingLineFeed", QStringLiteral("com.morvell.emm\n"), false},
                    RuleCase{"Other", QStringLiteral("com.example"), false}),
    caseName);

}  // namespace
