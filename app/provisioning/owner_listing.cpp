#include "provisioning/owner_listing.h"

#include <QRegularExpression>

#include "provisioning/agent_package.h"
#include "adb/combined_output.h"

namespace {

bool containsAny(const QString& text, std::initializer_list<QLatin1String> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](QLatin1String word) { return text.contains(word); });
}

std::optional<QString> firstGroup(const QRegularExpression& pattern, const QString& text) {
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(1);
}

// The owner as a flattened component name, or failing that as printed by ComponentInfo.
std::optional<QString> findOwnerComponent(const QString& output) {
    static const QRegularExpression flattened(
        QStringLiteral(R"(([a-zA-Z0-9_.]+/[a-zA-Z0-9_.$]+))"));
    static const QRegularExpression componentInfo(QStringLiteral(R"(ComponentInfo\{([^}]+)\})"));
    if (auto component = firstGroup(flattened, output)) return component;
    return firstGroup(componentInfo, output);
}

}  // namespace

MdmCheckResult evaluateOwnerListing(const ShellResult& listing) {
    const QString out = combinedOutput(listing).trimmed();
    const QString low = out.toLower();

    if (listing.exitCode != 0 &&
        containsAny(low, {QLatin1String("offline"), QLatin1String("unauthorized"),
                          QLatin1String("no devices")})) {
        return MdmCheckResult::refused(QStringLiteral("Unable to verify MDM state: ") + out);
    }
    if (out.isEmpty() || low.contains(QLatin1String("no owners"))) return MdmCheckResult::allowed();

    const std::optional<QString> owner = findOwnerComponent(out);
    if (!owner &&
        !containsAny(low, {QLatin1String("device owner"), QLatin1String("profile owner")})) {
        return MdmCheckResult::allowed();
    }
    if (out.contains(AgentPackage::packageName)) return MdmCheckResult::allowed(owner);

    QString error = QStringLiteral("Device already managed by another MDM");
    if (owner) error += QStringLiteral(": ") + *owner;
    return MdmCheckResult::refused(error, owner);
}
