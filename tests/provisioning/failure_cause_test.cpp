// Plain-language causes: every real failure text of the fixture maps to its kind and a fix in
// the words of the bench; unrelated texts map to nothing.
#include "provisioning/failure_cause.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <algorithm>

namespace {

// One block of the fixture. `category` is the key into `expectations()`, and `origin` serves to
// name the block when a check fails.
struct FixtureText {
    QString category;
    QString origin;
    QString text;
};

// Reads the fixture's blocks: "=== <category>", "origin: ...", then the text.
QList<FixtureText> fixtureTexts() {
    QFile file(QStringLiteral(PROVISIONING_FIXTURES_DIR "/failure_texts.txt"));
    // An unreadable file gives an empty list instead of an error, so each caller first asserts on
    // the size. Without that, the loops would run zero times and the tests would pass.
    if (!file.open(QIODevice::ReadOnly)) return {};
    QList<FixtureText> texts;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(QLatin1String("=== "))) {
            // A header opens a new block, to which the lines after it are added: "=== timedOut"
            // gives "timedOut". Trimming also removes a carriage return left by the split at line
            // feeds.
            texts.append({line.mid(4).trimmed(), QString(), QString()});
        } else if (!texts.isEmpty() && texts.last().origin.isEmpty() &&
                   line.startsWith(QLatin1String("origin: "))) {
            // Taken only while the block has no origin yet, so a later line that begins the same
            // way stays part of the text.
            texts.last().origin = line.mid(8);
        } else if (!texts.isEmpty()) {
            // Each line gets its line feed back, so multi-line texts keep their shape but end in
            // at least one line break. Lines ahead of the first header belong to no block and are
            // dropped.
            texts.last().text += line + u'\n';
        }
    }
    return texts;
}

// What `explainFailure` must return for one category of the fixture. The words are searched for
// without regard to case.
struct Expectation {
    FailureCategory category;
    // Words the fix must contain, taken from what the technician has to do.
    QStringList fixWords;
};

const QMap<QString, Expectation>& expectations() {
    // Built once, on the first call. The keys must be spelled exactly like the headers in the
    // fixture: a header without a key fails the first test below, and so does a key without a
    // text.
    static const QMap<QString, Expectation> all{
        {"accountsOnDevice", {FailureCategory::accountsOnDevice, {"account", "factory reset"}}},
        {"severalUsers", {FailureCategory::severalUsers, {"user", "factory reset"}}},
        {"ownerAlreadySet", {FailureCategory::ownerAlreadySet, {"owner", "factory reset"}}},
        {"alreadyProvisioned", {FailureCategory::alreadyProvisioned, {"setup", "factory reset"}}},
        {"vendorSecurity",
         {FailureCategory::vendorSecurity,
          {"USB debugging (Security settings)", "Install via USB", "permission monitoring"}}},
        {"signatureMismatch", {FailureCategory::signatureMismatch, {"another key", "Uninstall"}}},
        {"versionDowngrade", {FailureCategory::versionDowngrade, {"newer", "Uninstall"}}},
        {"unsignedAgent", {FailureCategory::unsignedAgent, {"not signed"}}},
        {"noMatchingAbi", {FailureCategory::noMatchingAbi, {"processor"}}},
        {"sdkTooOld", {FailureCategory::sdkTooOld, {"Android version"}}},
        {"testOnlyAgent", {FailureCategory::testOnlyAgent, {"test-only"}}},
        {"notAnApk", {FailureCategory::notAnApk, {"not an Android app"}}},
        {"deviceDisconnected",
         {FailureCategory::deviceDisconnected, {"Reconnect", "Allow USB debugging"}}},
        {"timedOut", {FailureCategory::timedOut, {"did not answer in time"}}},
        {"agentMissing", {FailureCategory::agentMissing, {"agent", "installed"}}},
    };
    return all;
}

TEST(FailureCause, EveryRealTextMapsToItsCause) {
    const QList<FixtureText> texts = fixtureTexts();
    // Several texts may share a category, so this bound alone does not prove that each category is
    // present; the `covered` set settles that at the end.
    ASSERT_GE(texts.size(), expectations().size());
    QSet<QString> covered;
    for (const FixtureText& fixture : texts) {
        // Adds the block's category and origin to failures inside this iteration, as all blocks
        // run through the same lines.
        SCOPED_TRACE(fixture.category.toStdString() + " from " + fixture.origin.toStdString());
        ASSERT_FALSE(fixture.origin.isEmpty());
        ASSERT_TRUE(expectations().contains(fixture.category));
        // Indexing a const `QMap` returns a copy, whose life the reference extends. For an unknown
        // key it would be a default value, which is why the key is asserted first.
        const Expectation& expected = expectations()[fixture.category];
        const std::optional<FailureCause> cause = explainFailure(fixture.text);
        ASSERT_TRUE(cause.has_value()) << fixture.text.toStdString();
        EXPECT_EQ(cause->category, expected.category);
        for (const QString& word : expected.fixWords)
            EXPECT_TRUE(cause->explanation.contains(word, Qt::CaseInsensitive))
                << cause->explanation.toStdString() << " lacks " << word.toStdString();
        // Counts end marks followed by white space or the end of the text, so the dot in a number
        // such as 5.1 does not count as a sentence.
        const qsizetype sentences = cause->explanation.count(QRegularExpression("[.!?](\\s|$)"));
        EXPECT_GE(sentences, 1);
        EXPECT_LE(sentences, 2) << cause->explanation.toStdString();
        covered.insert(fixture.category);
    }
    EXPECT_EQ(covered.size(), expectations().size()) << "a category has no real text";
}

// A rule's tokens are read in any letter case: the same texts, all upper and all lower case.
TEST(FailureCause, EveryRealTextMapsToItsCauseInAnyLetterCase) {
    const QList<FixtureText> texts = fixtureTexts();
    ASSERT_FALSE(texts.isEmpty());
    for (const FixtureText& fixture : texts) {
        SCOPED_TRACE(fixture.category.toStdString() + " from " + fixture.origin.toStdString());
        // The category must be the one of the unchanged text. Both directions are tried because a
        // token may itself be written in upper, lower or mixed case.
        for (const QString& text : {fixture.text.toUpper(), fixture.text.toLower()}) {
            const std::optional<FailureCause> cause = explainFailure(text);
            ASSERT_TRUE(cause.has_value()) << text.toStdString();
            EXPECT_EQ(cause->category, expectations()[fixture.category].category);
        }
    }
}

// No token is a guess: each one recognises at least one real text of its rule's kind.
TEST(FailureCause, EveryTokenOfARuleHasARealText) {
    const QList<FixtureText> texts = fixtureTexts();
    ASSERT_FALSE(texts.isEmpty());
    // Walks the rules themselves, so a token added later needs a matching text in the fixture, or
    // this test fails.
    for (const FailureRule& rule : failureRules()) {
        for (const QString& token : rule.tokens) {
            // Compiled without regard to case, in line with the test above. An invalid pattern
            // would match nothing, so validity is asserted first to give the true reason.
            const QRegularExpression pattern(token, QRegularExpression::CaseInsensitiveOption);
            ASSERT_TRUE(pattern.isValid()) << token.toStdString();
            const bool seen = std::any_of(texts.begin(), texts.end(), [&](const FixtureText& f) {
                // A match in a text of another category does not count. Trimming takes off the
                // line breaks added while reading, which could otherwise defeat a token tied to
                // the end of the text.
                return expectations().value(f.category).category == rule.category &&
                       pattern.match(f.text.trimmed()).hasMatch();
            });
            EXPECT_TRUE(seen) << "no real text for the token " << token.toStdString();
        }
    }
}

struct UnrelatedCase {
    const char* name;
    const char* text;
};

class UnrelatedText : public testing::TestWithParam<UnrelatedCase> {};

TEST_P(UnrelatedText, GivesNothing) {
    EXPECT_EQ(explainFailure(QString::fromUtf8(GetParam().text)), std::nullopt);
}

// Many of these are near misses that keep the tokens narrow: an install failure code with no cause
// of its own, a `SecurityException` about a broadcast, a missing `dpm` command. Others are success
// output or the controller's own messages. A token widened to something like "INSTALL_FAILED" or
// "SecurityException" would fail here.
INSTANTIATE_TEST_SUITE_P(
    Texts, UnrelatedText,
    testing::Values(
        UnrelatedCase{"Empty", ""}, UnrelatedCase{"Success", "Success"},
        UnrelatedCase{"UnknownError", "Unknown error"},
        UnrelatedCase{"StreamedInstallSuccess", "Performing Streamed Install\nSuccess"},
        UnrelatedCase{"InvalidApkPath", "Invalid APK path"},
        UnrelatedCase{"NoTemporaryDirectory", "Unable to get temporary directory"},
        UnrelatedCase{"NullPointer",
                      "java.lang.NullPointerException: Attempt to invoke virtual method on a "
                      "null object reference"},
        UnrelatedCase{"BrokenPipe", "cmd: Failure calling service settings: Broken pipe (32)"},
        UnrelatedCase{"BroadcastDenied",
                      "Error: java.lang.SecurityException: Permission Denial: not allowed to "
                      "send broadcast android.intent.action.BOOT_COMPLETED"},
        UnrelatedCase{"InsufficientStorage",
                      "adb: failed to install ZENTROVA.apk: Failure "
                      "[INSTALL_FAILED_INSUFFICIENT_STORAGE]"},
        UnrelatedCase{"DpmNotFound", "/system/bin/sh: dpm: inaccessible or not found"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
