#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <optional>

#include "strict_csv_reader.h"

// The provisioning record a program wrote in its support folder somewhere under `home`, read
// strictly as CSV after its byte-order mark, the header first; nothing when there is none.
inline std::optional<QList<QStringList>> readRecordUnder(const QString& home) {
    QDirIterator found(home, {QStringLiteral("provisioning-record.csv")},
                       QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    if (!found.hasNext()) return std::nullopt;
    QFile file(found.next());
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith("\xEF\xBB\xBF")) return std::nullopt;
    return readStrictCsv(QString::fromUtf8(bytes.mid(3)));
}
