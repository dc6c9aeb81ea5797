/*
 * Gathers ASCII digits from the single-quoted parts of a dump, across several parts if needed,
 * until fifteen are found; digits outside the quotes are ignored.
 */
#include "provisioning/imei_parser.h"

#include <QRegularExpression>

namespace {
constexpr qsizetype imeiLength = 15;
}

std::optional<QString> parseImei(const QString& dump) {
    static const QRegularExpression quoted(QStringLiteral("'([^']*)'"));
    QString digits;
    for (const QRegularExpressionMatch& match : quoted.globalMatch(dump)) {
        for (const QChar c : match.capturedView(1)) {
            // Dots and spaces between the digits are dropped, so '3.5.6.' adds 356.
            if (c >= u'0' && c <= u'9') digits.append(c);
        }
        if (digits.size() >= imeiLength) return digits.left(imeiLength);
    }
    return std::nullopt;
}
