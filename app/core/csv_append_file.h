#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A CSV file that only ever grows, written so that spreadsheet programs open it as it is:
// RFC 4180 quoting, CRLF line ends, UTF-8 with a byte-order mark, and no field that a
// spreadsheet would run as a formula.
class CsvAppendFile {
public:
    CsvAppendFile(QString path, QStringList header);

    // Appends the rows with one write and syncs them to disk; a new or empty file gets the
    // byte-order mark and the header first. A last row cut short by an earlier crash is closed
    // first, so the new rows start on a line of their own. Appends of several processes take
    // turns (a lock file beside it), so rows stay whole and the header is written once. Raises
    // AppError when the rows cannot be written.
    void append(const QList<QStringList>& rows);

    const QString& path() const { return m_path; }

    // One record, CRLF-terminated, UTF-8 encoded.
    static QByteArray formatRow(const QStringList& fields);
    // A field that starts like a formula (=, +, -, @, tab or CR) gets a leading apostrophe so
    // that it shows as text; then it is quoted when it holds a comma, a quote or a line break.
    static QString formatField(const QString& field);

private:
    // What closes a record cut short at the end of the file, reading only what was written
    // since this object's last append.
    QByteArray repairOfCutRecord(qint64 size);

    QString m_path;
    QStringList m_header;
    // The file ends in whole records up to here: the end of the last append seen.
    qint64 m_wholeUpTo = 0;
};
