#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The kinds of failure a technician meets at the bench, each with its own fix.
enum class FailureCategory {
    accountsOnDevice,
    severalUsers,
    ownerAlreadySet,
    alreadyProvisioned,
    vendorSecurity,
    signatureMismatch,
    versionDowngrade,
    unsignedAgent,
    noMatchingAbi,
    sdkTooOld,
    testOnlyAgent,
    notAnApk,
    deviceDisconnected,
    timedOut,
    agentMissing,
};

// What went wrong and what to do about it, in one or two short sentences.
struct FailureCause {
    FailureCategory category;
    QString explanation;
};

// One kind of failure: the stable tokens that recognise its texts (regular expressions, matched
// in any letter case against the trimmed text) and what to do about it.
struct FailureRule {
    FailureCategory category;
    QStringList tokens;
    QString explanation;
};

// Every rule, in the order they are tried.
const QList<FailureRule>& failureRules();

// Recognises a failure's raw text (the device's, adb's or this program's own words) by the
// stable tokens in it. Nothing when the text is not recognised.
std::optional<FailureCause> explainFailure(const QString& rawError);
