/*
 * Builds each append as one block of bytes, first what the end of the file needs, then the
 * formatted rows, and writes and syncs it while a lock file is held. append() drives the other
 * steps. m_wholeUpTo carries over between appends, so repairOfCutRecord() checks just the bytes
 * added since; a failed write does not advance it, and the next append looks at that tail again.
 */
#include "core/csv_append_file.h"

#include <QFile>
#include <QFileInfo>

#include "core/app_error.h"
#include "core/process_lock.h"

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

const QByteArray byteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");
const QByteArray recordEnd = QByteArrayLiteral("\r\n");

bool startsLikeFormula(const QString& field) {
    static const QString triggers = QStringLiteral("=+-@\t\r");
    return !field.isEmpty() && triggers.contains(field.front());
}

bool syncToDisk(QFile& file) {
    // Qt's own buffer has to reach the system first, since the sync below covers only what the
    // system already has.
    if (!file.flush()) return false;
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

}  // namespace

CsvAppendFile::CsvAppendFile(QString path, QStringList header)
    : m_path(std::move(path)), m_header(std::move(header)) {}

QString CsvAppendFile::formatField(const QString& field) {
    // The apostrophe goes on before the quoting and so ends up inside it: =A1,5 becomes "'=A1,5".
    QString text = startsLikeFormula(field) ? QStringLiteral("'") + field : field;
    const bool needsQuotes =
        text.contains(u',') || text.contains(u'"') || text.contains(u'\r') || text.contains(u'\n');
    if (!needsQuotes) return text;
    text.replace(u'"', QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

QByteArray CsvAppendFile::formatRow(const QStringList& fields) {
    QStringList formatted;
    formatted.reserve(fields.size());
    for (const QString& field : fields) formatted.append(formatField(field));
    return formatted.join(u',').toUtf8() + recordEnd;
}

QByteArray CsvAppendFile::repairOfCutRecord(qint64 size) {
    // Shorter than seen: replaced by someone else, read anew.
    if (size < m_wholeUpTo) m_wholeUpTo = 0;
    QFile existing(m_path);
    if (!existing.open(QIODevice::ReadOnly) || !existing.seek(m_wholeUpTo)) {
        throw AppError(QStringLiteral("Unable to read %1: %2").arg(m_path, existing.errorString()));
    }
    // The mark lies between records, so counting quotes from here starts outside a field.
    const QByteArray content = existing.read(size - m_wholeUpTo);
    if (content.isEmpty()) return QByteArray();
    // Quotes come in pairs in every complete record (delimiters and doubled quotes alike), so
    // an odd count means the file ends inside a quoted field that must be closed first.
    if (content.count('"') % 2 != 0) return QByteArrayLiteral("\"") + recordEnd;
    // Reached only outside quotes, where a trailing CR is half a line end and lacks just its LF.
    if (content.endsWith('\r')) return QByteArrayLiteral("\n");
    if (!content.endsWith('\n')) return recordEnd;
    return QByteArray();
}

void CsvAppendFile::append(const QList<QStringList>& rows) {
    std::unique_ptr<ProcessLock> turn;
    try {
        turn = ProcessLock::acquire(m_path + QStringLiteral(".lock"));
    } catch (const AppError& error) {
        throw AppError(QStringLiteral("Unable to write %1: %2").arg(m_path, error.text()));
    }
    // Taken under the lock: otherwise another process could append between this look and the
    // write, and both might add a header.
    const qint64 size = QFileInfo(m_path).size();  // a missing file has size 0 too
    QByteArray bytes = size == 0 ? byteOrderMark + formatRow(m_header) : repairOfCutRecord(size);
    for (const QStringList& row : rows) bytes += formatRow(row);

    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(bytes) != bytes.size() ||
        !syncToDisk(file)) {
        throw AppError(QStringLiteral("Unable to write %1: %2").arg(m_path, file.errorString()));
    }
    // With 100 bytes before and 40 written, the next check starts at 140.
    m_wholeUpTo = size + bytes.size();
}
