#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The provisioning record (and any file CsvAppendFile writes) read back as strictly as a
// spreadsheet program may expect it: the UTF-8 byte-order mark, valid UTF-8, RFC 4180 quoting (a
// quote only opens a field, a quoted field ends with a quote before a comma or a line end, quotes
// inside are doubled), every row ending with CRLF, and each row as many fields as the header.
// Anything else reads as nothing, so that a test sees a damaged file as one.
struct RecordFile {
    QStringList header;
    QList<QStringList> rows;

    static std::optional<RecordFile> parse(const QByteArray& bytes);
    // The file at `path`; nothing when it cannot be read either.
    static std::optional<RecordFile> read(const QString& path);
    // "provisioning-record.csv" in `folder`.
    static std::optional<RecordFile> readIn(const QString& folder);
    // The record a program wrote in its support folder, somewhere under `home`.
    static std::optional<RecordFile> findUnder(const QString& home);
};
