/*
 * Reads an owner listing as text for two questions: evaluateOwnerListing() decides whether
 * provisioning may go on, and listsDeviceOwner() whether a given component holds the device owner
 * role. Both join the two output streams and look for a component with findOwnerComponent(), the
 * first in the whole answer, the second line by line, so that role and component must stand on the
 * same line.
 */
#include "provisioning/owner_listing.h"

#include <QRegularExpression>

#include "adb/combined_output.h"
#include "provisioning/agent_package.h"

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
    // This also finds the pair inside "ComponentInfo{com.a/com.a.Admin}", since braces are not in
    // its character set; the second pattern is left for brace contents without such a pair.
    if (auto component = firstGroup(flattened, output)) return component;
    return firstGroup(componentInfo, output);
}

// "package/.Class", as Android shortens a component of its own package, written out in full.
QString fullComponent(const QString& component) {
    const qsizetype slash = component.indexOf(u'/');
    if (slash < 0 || !component.mid(slash + 1).startsWith(u'.')) return component;
    // "com.a/.Admin" becomes "com.a/" + "com.a" + ".Admin", that is "com.a/com.a.Admin".
    return component.left(slash + 1) + component.left(slash) + component.mid(slash + 1);
}

}  // namespace

MdmCheckResult evaluateOwnerListing(const ShellResult& listing) {
    const QString out = combinedOutput(listing).trimmed();
    const QString low = out.toLower();

    // The words count only with a failing exit code, so a successful listing whose owner has
    // "offline" in its name goes on to the owner checks.
    if (listing.exitCode != 0 &&
        containsAny(low, {QLatin1String("offline"), QLatin1String("unauthorized"),
                          QLatin1String("no devices")})) {
        return MdmCheckResult::refused(QStringLiteral("Unable to verify MDM state: ") + out);
    }
    if (out.isEmpty() || low.contains(QLatin1String("no owners"))) return MdmCheckResult::allowed();

    const std::optional<QString> owner = findOwnerComponent(out);
    // A role named without a readable component still counts as an owner; only when both are
    // absent is the phone taken as unowned.
    if (!owner &&
        !containsAny(low, {QLatin1String("device owner"), QLatin1String("profile owner")})) {
        return MdmCheckResult::allowed();
    }
    if (out.contains(AgentPackage::packageName)) return MdmCheckResult::allowed(owner);

    // The ownerAlreadySet rule in failureRules() matches these words, so the two have to change
    // together.
    QString error = QStringLiteral("Device already managed by another MDM");
    if (owner) error += QStringLiteral(": ") + *owner;
    return MdmCheckResult::refused(error, owner);
}

bool listsDeviceOwner(const ShellResult& listing, const QString& component) {
    const QStringList lines = combinedOutput(listing).split(u'\n');
    static const QRegularExpression deviceOwner(QStringLiteral(R"(\bdevice ?owner\b)"),
                                                QRegularExpression::CaseInsensitiveOption);
    return std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
        // For "admin=com.a/.Admin,DeviceOwner" the component expands to com.a/com.a.Admin, and the
        // rest, "admin=,DeviceOwner", still names the role. Just the first component on a line is
        // compared.
        const std::optional<QString> owner = findOwnerComponent(line);
        // The role is read beside the component, never inside its name (…DeviceOwnerReceiver).
        return owner && fullComponent(*owner) == component &&
               QString(line).remove(*owner).contains(deviceOwner);
    });
}
