#pragma once

#include <QString>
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

// Recognises a failure's raw text (the device's, adb's or this program's own words) by the
// stable tokens in it. Nothing when the text is not recognised.
std::optional<FailureCause> explainFailure(const QString& rawError);
