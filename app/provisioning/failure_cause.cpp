#include "provisioning/failure_cause.h"

#include <QList>
#include <QRegularExpression>

namespace {

struct Rule {
    FailureCategory category;
    QRegularExpression pattern;
    QString explanation;
};

QRegularExpression tokens(const QString& pattern) {
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
}

// Order matters where texts carry tokens of two kinds: the device's own refusal comes before
// the connection words that adb may print around it.
const QList<Rule>& rules() {
    static const QList<Rule> all{
        {FailureCategory::accountsOnDevice, tokens(QStringLiteral("accounts on the device")),
         QStringLiteral(
             "The phone has an account signed in (such as a Google account), so Android "
             "refuses a device owner. Remove every account under Settings > Accounts, or "
             "factory reset the phone and skip adding accounts, then retry.")},
        {FailureCategory::severalUsers, tokens(QStringLiteral("users on the device")),
         QStringLiteral("The phone has more than one user (a second user, guest, work profile or "
                        "app twins), so Android refuses a device owner. Remove the extra users and "
                        "profiles, or factory reset the phone, then retry.")},
        {FailureCategory::ownerAlreadySet,
         tokens(QStringLiteral("device owner (\\([^)]*\\) )?is already set|already has a profile "
                               "owner|Device already managed by another MDM")),
         QStringLiteral(
             "Another management app is already the owner of this phone. Remove that app "
             "or factory reset the phone, then retry.")},
        {FailureCategory::alreadyProvisioned,
         tokens(QStringLiteral("already provisioned|device is already set-up")),
         QStringLiteral("The phone has already been through its setup, so Android refuses a device "
                        "owner. Factory reset the phone, skip adding accounts during setup, then "
                        "retry.")},
        {FailureCategory::vendorSecurity,
         tokens(
             QStringLiteral("INSTALL_FAILED_USER_RESTRICTED|MANAGE_DEVICE_ADMINS|"
                            "MANAGE_PROFILE_AND_DEVICE_OWNERS|Calling identity is not authorized")),
         QStringLiteral(
             "A security switch of the phone's maker blocks installing apps or setting an "
             "owner over USB. In Developer options turn on \"Install via USB\" and \"USB "
             "debugging (Security settings)\" (Xiaomi) or turn on \"Disable permission "
             "monitoring\" (OPPO, realme), accept any prompt on the phone, then retry.")},
        {FailureCategory::signatureMismatch,
         tokens(QStringLiteral("INSTALL_FAILED_UPDATE_INCOMPATIBLE|signatures do not match")),
         QStringLiteral("A copy of the agent signed with another key is already on the phone. "
                        "Uninstall that copy or factory reset the phone, then retry.")},
        {FailureCategory::versionDowngrade,
         tokens(QStringLiteral("INSTALL_FAILED_VERSION_DOWNGRADE")),
         QStringLiteral(
             "A newer version of the agent is already on the phone. Uninstall it from the "
             "phone, then retry.")},
        {FailureCategory::unsignedAgent,
         tokens(QStringLiteral("INSTALL_PARSE_FAILED_NO_CERTIFICATES")),
         QStringLiteral("The agent shipped with this program is not signed, so Android refuses it. "
                        "Ask the supplier of this program for a correctly signed build.")},
        {FailureCategory::noMatchingAbi, tokens(QStringLiteral("INSTALL_FAILED_NO_MATCHING_ABIS")),
         QStringLiteral(
             "The agent has no code for this phone's processor type. Ask the supplier of "
             "this program for an agent built for this phone.")},
        {FailureCategory::sdkTooOld, tokens(QStringLiteral("INSTALL_FAILED_OLDER_SDK")),
         QStringLiteral("The phone's Android version is older than the agent needs. Update the "
                        "phone's software, or use a phone with a newer Android version.")},
        {FailureCategory::testOnlyAgent, tokens(QStringLiteral("INSTALL_FAILED_TEST_ONLY")),
         QStringLiteral("The agent shipped with this program is a test-only build, which Android "
                        "refuses. Ask the supplier of this program for a release build.")},
        {FailureCategory::notAnApk,
         tokens(QStringLiteral("INSTALL_PARSE_FAILED_NOT_APK|INSTALL_FAILED_INVALID_APK|^Invalid "
                               "APK$|Could not read APK package name|Failed to parse APK")),
         QStringLiteral(
             "The agent file is damaged or is not an Android app. Reinstall this program "
             "to restore it, then retry.")},
        {FailureCategory::deviceDisconnected,
         tokens(QStringLiteral("device offline|unauthorized|device ('[^']*' )?not found|no "
                               "devices/emulators found|failed to install [^\\n]*:$")),
         QStringLiteral(
             "The phone was unplugged, went offline or did not allow USB debugging during "
             "the run. Reconnect the cable, unlock the phone and accept \"Allow USB "
             "debugging\", then retry.")},
        {FailureCategory::timedOut, tokens(QStringLiteral("^ADB command timed out after \\d+s")),
         QStringLiteral("The phone did not answer in time. Check the cable, unlock the phone, then "
                        "retry.")},
        {FailureCategory::agentMissing,
         tokens(QStringLiteral("was not found on device|Unknown admin")),
         QStringLiteral(
             "The agent did not stay installed on the phone. Check the phone's screen for "
             "a prompt or a security warning and its free storage, then retry.")},
    };
    return all;
}

}  // namespace

std::optional<FailureCause> explainFailure(const QString& rawError) {
    const QString text = rawError.trimmed();
    for (const Rule& rule : rules()) {
        if (rule.pattern.match(text).hasMatch())
            return FailureCause{rule.category, rule.explanation};
    }
    return std::nullopt;
}
