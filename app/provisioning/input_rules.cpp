#include "provisioning/input_rules.h"

#include <QRegularExpression>

#include "provisioning/agent_package.h"

namespace {

constexpr qsizetype maxSerialLength = 64;

// \A and \z anchor at the very start and end, so "abc\n" does not pass as "abc".
const QRegularExpression& serialPattern() {
    static const QRegularExpression pattern(QStringLiteral(R"(\A[a-zA-Z0-9.:_-]+\z)"));
    return pattern;
}

const QRegularExpression& componentPattern() {
    static const QRegularExpression pattern(
        QStringLiteral(R"(\A[a-zA-Z][a-zA-Z0-9._]*/[a-zA-Z][a-zA-Z0-9._]*\z)"));
    return pattern;
}

// Characters a shell would read as operators, substitutions or redirections.
constexpr char16_t forbiddenPathCharacters[] = u";&|`$(){}[]<>!";

}  // namespace

bool isValidSerial(const QString& serial) {
    if (serial.isEmpty() || serial.size() > maxSerialLength) return false;
    return serialPattern().match(serial).hasMatch();
}

bool isValidApkPath(const QString& path) {
    if (path.isEmpty()) return false;
    for (const QChar c : path) {
        if (std::u16string_view(forbiddenPathCharacters).find(c.unicode()) !=
            std::u16string_view::npos) {
            return false;
        }
    }
    return path.toLower().endsWith(QLatin1String(".apk"));
}

bool isValidAdminComponent(const QString& component) {
    return componentPattern().match(component).hasMatch();
}

bool isAllowedPackage(const QString& packageName) {
    return packageName == AgentPackage::packageName;
}
