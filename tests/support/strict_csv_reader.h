#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// A strict RFC 4180 reader for tests: records end with CRLF (the last one may lack it), a
// quote may only open a field, a quoted field ends with a quote followed by a comma, CRLF or
// the end, and quotes inside it are doubled. Anything else gives nothing.
inline std::optional<QList<QStringList>> readStrictCsv(const QString& text) {
    QList<QStringList> records;
    QStringList record;
    QString field;
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto endField = [&] {
        record.append(field);
        field.clear();
    };
    const auto endRecord = [&] {
        endField();
        records.append(record);
        record.clear();
    };
    while (i < n) {
        if (field.isEmpty() && text[i] == u'"') {
            ++i;
            while (true) {
                if (i >= n) return std::nullopt;  // unterminated quoted field
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        field.append(u'"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field.append(text[i++]);
            }
            if (i < n && text[i] != u',' && text.mid(i, 2) != QStringLiteral("\r\n")) {
                return std::nullopt;
            }
            continue;
        }
        if (text[i] == u',') {
            endField();
            ++i;
        } else if (text.mid(i, 2) == QStringLiteral("\r\n")) {
            endRecord();
            i += 2;
        } else if (text[i] == u'"' || text[i] == u'\r' || text[i] == u'\n') {
            return std::nullopt;  // quote inside an unquoted field, or a bare line break
        } else {
            field.append(text[i++]);
        }
    }
    if (!field.isEmpty() || !record.isEmpty()) endRecord();
    return records;
}
