/*
 * Maps a raw error text to a category and advice by trying an ordered list of regular expressions,
 * where the first rule that matches wins. failureRules() builds the table, patterns() compiles one
 * expression for each of its rules, and explainFailure() walks both by the same index, so the two
 * lists must keep equal length and order. Both are built on first use and shared by later calls.
 */
#include "provisioning/failure_cause.h"

#include <QList>
#include <QRegularExpression>

namespace {

// The braces fill FailureRule in declaration order, so a field added or moved there has to be
// followed here.
FailureRule rule(FailureCategory category, QStringList tokens, QString explanation) {
    return {category, std::move(tokens), std::move(explanation)};
}

// Each rule's tokens as one pattern, in the rules' order.
const QList<QRegularExpression>& patterns() {
    // Compiled once, on the first call, because building the expressions anew for each failure
    // text would repeat the same work.
    static const QList<QRegularExpression> all = [] {
        QList<QRegularExpression> compiled;
        for (const FailureRule& each : failureRules()) {
            // Joined with "|", so one token is enough for the rule. Alternation binds weakest,
            // which keeps a ^ or $ to its own token: "^Invalid APK$" must be the whole text, while
            // its neighbours in the same rule may stand anywhere. Tokens are not escaped here, so
            // a literal bracket needs its backslash in the table.
            compiled.append(QRegularExpression(each.tokens.join(u'|'),
                                               QRegularExpression::CaseInsensitiveOption));
        }
        return compiled;
    }();
    return all;
}

}  // namespace

// Order matters where texts carry tokens of two kinds: the device's own refusal comes before
// the connection words that adb may print around it.
const QList<FailureRule>& failureRules() {
    // A text with both "accounts on the device" and "device offline" gives accountsOnDevice, as
    // that rule stands first. Some tokens have optional parts: "device ('[^']*' )?not found" takes
    // "device not found" as well as "device 'A1' not found". The token ending in ":$" takes an
    // install failure that gives no reason: "failed to install a.apk:" counts as disconnected,
    // while "failed to install a.apk: Failure [INSTALL_FAILED_OLDER_SDK]" gives sdkTooOld. A new
    // rule belongs before any broader one that would also match its texts.
    static const QList<FailureRule> all{
        rule(FailureCategory::accountsOnDevice, {QStringLiteral("accounts on the device")},
             QStringLiteral(
                 "The phone has an account signed in (such as a Google account), so Android "
                 "refuses a device owner. Remove every account under Settings > Accounts, or "
                 "factory reset the phone and skip adding accounts, then retry.")),
        rule(FailureCategory::severalUsers, {QStringLiteral("users on the device")},
             QStringLiteral(
                 "The phone has more than one user (a second user, guest, work profile or app "
                 "twins), so Android refuses a device owner. Remove the extra users and "
                 "profiles, or factory reset the phone, then retry.")),
        rule(FailureCategory::ownerAlreadySet,
             {QStringLiteral("device owner (\\([^)]*\\) )?is already set"),
              QStringLiteral("already has a profile owner"),
              QStringLiteral("Device already managed by another MDM")},
             QStringLiteral(
                 "Another management app is already the owner of this phone. Remove that app "
                 "or factory reset the phone, then retry.")),
        rule(FailureCategory::alreadyProvisioned, {QStringLiteral("already provisioned")},
             QStringLiteral(
                 "The phone has already been through its setup, so Android refuses a device "
                 "owner. Factory reset the phone, skip adding accounts during setup, then "
                 "retry.")),
        rule(FailureCategory::vendorSecurity,
             {QStringLiteral("INSTALL_FAILED_USER_RESTRICTED"),
              QStringLiteral("MANAGE_DEVICE_ADMINS"),
              QStringLiteral("Calling identity is not authorized")},
             QStringLiteral(
                 "A security switch of the phone's maker blocks installing apps or setting an "
                 "owner over USB. In Developer options turn on \"Install via USB\" and \"USB "
                 "debugging (Security settings)\" (Xiaomi) or turn on \"Disable permission "
                 "monitoring\" (OPPO, realme), accept any prompt on the phone, then retry.")),
        rule(FailureCategory::signatureMismatch,
             {QStringLiteral("INSTALL_FAILED_UPDATE_INCOMPATIBLE"),
              QStringLiteral("signatures do not match")},
             QStringLiteral("A copy of the agent signed with another key is already on the "
                            "phone. Uninstall that copy or factory reset the phone, then retry.")),
        rule(FailureCategory::versionDowngrade,
             {QStringLiteral("INSTALL_FAILED_VERSION_DOWNGRADE")},
             QStringLiteral("A newer version of the agent is already on the phone. Uninstall it "
                            "from the phone, then retry.")),
        rule(FailureCategory::unsignedAgent,
             {QStringLiteral("INSTALL_PARSE_FAILED_NO_CERTIFICATES")},
             QStringLiteral("The agent shipped with this program is not signed, so Android "
                            "refuses it. Ask the supplier of this program for a correctly signed "
                            "build.")),
        rule(FailureCategory::noMatchingAbi, {QStringLiteral("INSTALL_FAILED_NO_MATCHING_ABIS")},
             QStringLiteral("The agent has no code for this phone's processor type. Ask the "
                            "supplier of this program for an agent built for this phone.")),
        rule(FailureCategory::sdkTooOld, {QStringLiteral("INSTALL_FAILED_OLDER_SDK")},
             QStringLiteral("The phone's Android version is older than the agent needs. Update "
                            "the phone's software, or use a phone with a newer Android "
                            "version.")),
        rule(FailureCategory::testOnlyAgent, {QStringLiteral("INSTALL_FAILED_TEST_ONLY")},
             QStringLiteral("The agent shipped with this program is a test-only build, which "
                            "Android refuses. Ask the supplier of this program for a release "
                            "build.")),
        rule(FailureCategory::notAnApk,
             {QStringLiteral("INSTALL_PARSE_FAILED_NOT_APK"),
              QStringLiteral("INSTALL_FAILED_INVALID_APK"), QStringLiteral("^Invalid APK$"),
              QStringLiteral("Could not read APK package name"),
              QStringLiteral("Failed to parse APK")},
             QStringLiteral("The agent file is damaged or is not an Android app. Reinstall this "
                            "program to restore it, then retry.")),
        rule(FailureCategory::deviceDisconnected,
             {QStringLiteral("device offline"), QStringLiteral("unauthorized"),
              QStringLiteral("device ('[^']*' )?not found"),
              QStringLiteral("no devices/emulators found"),
              QStringLiteral("failed to install [^\\n]*:$")},
             QStringLiteral(
                 "The phone was unplugged, went offline or did not allow USB debugging during "
                 "the run. Reconnect the cable, unlock the phone and accept \"Allow USB "
                 "debugging\", then retry.")),
        rule(FailureCategory::timedOut, {QStringLiteral("^ADB command timed out after \\d+s")},
             QStringLiteral("The phone did not answer in time. Check the cable, unlock the phone, "
                            "then retry.")),
        rule(FailureCategory::agentMissing,
             {QStringLiteral("was not found on device"), QStringLiteral("Unknown admin")},
             QStringLiteral(
                 "The agent did not stay installed on the phone. Check the phone's screen for a "
                 "prompt or a security warning and its free storage, then retry.")),
    };
    return all;
}

// Refusals built by evaluateOwnerListing() are recognised too: "Unable to verify MDM state: error:
// device offline" gives deviceDisconnected, because the device's own words are kept after the
// prefix.
std::optional<FailureCause> explainFailure(const QString& rawError) {
    // The anchors in the tokens mean the ends of the whole text, so a leading line break would
    // keep "^Invalid APK$" or the timeout rule from matching.
    const QString text = rawError.trimmed();
    const QList<FailureRule>& rules = failureRules();
    for (qsizetype index = 0; index < rules.size(); ++index) {
        // Each rule searches the entire text before the next is tried, so the order of the rules
        // decides and not which token comes first in the text.
        if (patterns()[index].match(text).hasMatch())
            return FailureCause{rules[index].category, rules[index].explanation};
    }
    // An empty text ends here too, since no token can match without characters.
    return std::nullopt;
}
