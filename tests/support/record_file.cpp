#include "record_file.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringDecoder>

namespace {

const QByteArray byteOrderMark("\xEF\xBB\xBF");
const QString fileName = QStringLiteral("provisioning-record.csv");

// One field from `at` on, quoted or not; nothing when a quote stands where it may not.
std::optional<QString> takeField(const QString& text, qsizetype& at) {
    QString field;
    if (at < text.size() && text[at] == u'"') {
        for (++at;; ++at) {
            if (at >= text.size()) return std::nullopt;  // never closed
            if (text[at] != u'"') {
                field += text[at];
            } else if (at + 1 < text.size() && text[at + 1] == u'"') {
                field += u'"';
                ++at;
            } else {
                ++at;
                return field;
            }
        }
    }
    for (; at < text.size() && text[at] != u',' && text[at] != u'\r' && text[at] != u'\n'; ++at) {
        if (text[at] == u'"') return std::nullopt;  // inside a field that did not open with one
        field += text[at];
    }
    return field;
}

// Every record of `text`, each ended by CRLF; nothing when any rule is broken.
std::optional<QList<QStringList>> strictRecords(const QString& text) {
    QList<QStringList> records;
    QStringList record;
    qsizetype at = 0;
    while (at < text.size()) {
        const std::optional<QString> field = takeField(text, at);
        if (!field) return std::nullopt;
        record.append(*field);
        if (at < text.size() && text[at] == u',') {
            ++at;
            continue;
        }
        if (QStringView(text).mid(at, 2) != u"\r\n") return std::nullopt;  // a bare CR or LF
        at += 2;
        records.append(record);
        record.clear();
    }
    if (!record.isEmpty()) return std::nullopt;  // the last row never ended
    return records;
}

}  // namespace

std::optional<RecordFile> RecordFile::parse(const QByteArray& bytes) {
    if (!bytes.startsWith(byteOrderMark)) return std::nullopt;
    // A second mark would be a character of the first field, not skipped.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    const QString text = utf8.decode(bytes.mid(byteOrderMark.size()));
    if (utf8.hasError()) return std::nullopt;
    const std::optional<QList<QStringList>> records = strictRecords(text);
    if (!records || records->isEmpty()) return std::nullopt;
    RecordFile file{records->first(), records->mid(1)};
    for (const QStringList& row : file.rows) {
        if (row.size() != file.header.size()) return std::nullopt;
    }
    return file;
}

std::optional<RecordFile> RecordFile::read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return parse(file.readAll());
}

std::optional<RecordFile> RecordFile::readIn(const QString& folder) {
    return read(QDir(folder).filePath(fileName));
}

std::optional<RecordFile> RecordFile::findUnder(const QString& home) {
    QDirIterator found(home, {fileName}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    if (!found.hasNext()) return std::nullopt;
    return read(found.next());
}
