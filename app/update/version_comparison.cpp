/*
 * Compares two dotted versions number by number from the left; the first differing part decides,
 * and later ones are not looked at.
 */
#include "update/version_comparison.h"

#include <QStringList>

namespace {

constexpr int comparedParts = 3;

// Surrounding white space and one leading sign are allowed; anything else counts as 0.
qint64 partAt(const QStringList& parts, int index) {
    if (index >= parts.size()) return 0;
    bool ok = false;
    const qint64 number = parts.at(index).trimmed().toLongLong(&ok, 10);
    return ok ? number : 0;
}

}  // namespace

bool isNewerVersion(const QString& current, const QString& announced) {
    const QStringList currentParts = current.split(u'.');
    const QStringList announcedParts = announced.split(u'.');
    for (int index = 0; index < comparedParts; ++index) {
        const qint64 have = partAt(currentParts, index);
        const qint64 offered = partAt(announcedParts, index);
        // For 1.9.5 against 1.10.0 the second parts decide: 10 > 9 gives true, where comparing
        // text would not.
        if (have != offered) return offered > have;
    }
    // Equal so far means not newer, as with 1.2 and 1.2.0.7.
    return false;
}
