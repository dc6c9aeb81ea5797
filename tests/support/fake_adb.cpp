/*
 * Keeps a folder with a copy of the fake adb program, writes the rules to a binary table beside it
 * and reads back the record its runs leave. Those files are the channel to the running processes:
 * on() rewrites the whole table from m_rules, and each query reads the record afresh from disk.
 * Failures to set up or write throw std::runtime_error, while a record that can't be opened counts
 * as no invocations. The destructor's body ends recorded processes before the members, and with
 * them a temporary folder, go.
 */
#include "fake_adb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "fake_adb_files.h"
#include "process_guard.h"
#include "wait_for.h"

namespace {

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("FakeAdb cannot read " + path.toStdString());
    }
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) < 0) {
        throw std::runtime_error("FakeAdb cannot write " + path.toStdString());
    }
}

// Lowest byte first on every host: 258 becomes the bytes 02 01 00 00.
void appendU32(QByteArray& out, quint32 value) {
    const quint32 little = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&little), sizeof little);
}

void appendSized(QByteArray& out, const QByteArray& bytes) {
    appendU32(out, quint32(bytes.size()));
    out.append(bytes);
}

// Reads the record's fields in order; a short read (an entry still being written cannot occur,
// each is one append) ends the reading.
class RecordReader {
public:
    explicit RecordReader(QByteArray data) : m_data(std::move(data)) {}
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_position >= m_data.size(); }
    quint32 u32() {
        const QByteArray raw = take(4);
        return m_ok ? qFromLittleEndian<quint32>(raw.constData()) : 0;
    }
    QByteArray sized() { return take(u32()); }

private:
    // Once a read falls short, m_ok stays false and every later read gives empty bytes or 0, so a
    // caller may read several fields and check ok() once.
    QByteArray take(qsizetype size) {
        if (!m_ok || m_data.size() - m_position < size) {
            m_ok = false;
            return {};
        }
        const QByteArray taken = m_data.mid(m_position, size);
        m_position += size;
        return taken;
    }
    QByteArray m_data;
    qsizetype m_position = 0;
    bool m_ok = true;
};

}  // namespace

FakeAdb::Program FakeAdb::builtProgram() {
#ifdef Q_OS_WIN
    return {QStringLiteral(ZENTROVA_FAKE_ADB_PROGRAM), QStringLiteral("adb.exe")};
#else
    return {QStringLiteral(ZENTROVA_FAKE_ADB_PROGRAM), QStringLiteral("adb")};
#endif
}

FakeAdb::FakeAdb() : FakeAdb(builtProgram()) {}

FakeAdb::FakeAdb(Program program) : m_program(std::move(program)), m_dir(std::in_place) {
    if (!m_dir->isValid()) throw std::runtime_error("FakeAdb has no temporary folder");
    // Must be set before install(), whose path() and table path are built from it.
    m_folder = m_dir->path();
    install();
}

FakeAdb::FakeAdb(const QString& folder) : FakeAdb(folder, builtProgram()) {}

FakeAdb::FakeAdb(const QString& folder, Program program)
    : m_program(std::move(program)), m_folder(folder) {
    if (!QDir().mkpath(folder)) {
        throw std::runtime_error("FakeAdb cannot make " + folder.toStdString());
    }
    install();
}

void FakeAdb::install() const {
    writeTable();
    // QFile::copy refuses to overwrite, so an earlier copy has to go first. Nothing being there to
    // remove is no failure, which lets putBack() and a reused folder come through here as well.
    QFile::remove(path());
    if (!QFile::copy(m_program.file, path()) ||
        !QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        throw std::runtime_error("FakeAdb cannot copy its program to " + path().toStdString());
    }
}

void FakeAdb::takeAway() const {
    if (!QFile::remove(path())) {
        throw std::runtime_error("FakeAdb cannot take away " + path().toStdString());
    }
}

FakeAdb::~FakeAdb() {
    QList<qint64> ended;
    for (const Invocation& record : invocationRecords()) {
        // Only processes this call reports as ended are waited for below; a recorded id it
        // declines isn't.
        if (terminateOwnChild(record.pid)) ended.append(record.pid);
    }
    // Lets the process objects the runner gave up on see their child end, reap it and go.
    waitUntil([&ended] { return std::none_of(ended.begin(), ended.end(), processExists); });
    // Deferred deletions are otherwise left to an event loop, which may not run again after the
    // test, so they are delivered here by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void FakeAdb::on(QStringList argsPrefix, Reply reply) {
    // The order matters: the program searches from the last rule back, so a rule added later
    // overrides an earlier one that matches the same arguments.
    m_rules.append(Rule{std::move(argsPrefix), std::move(reply)});
    writeTable();
}

QString FakeAdb::path() const { return QDir(m_folder).filePath(m_program.name); }

QList<QStringList> FakeAdb::invocations() const {
    QList<QStringList> all;
    for (const Invocation& record : invocationRecords()) all.append(record.args);
    return all;
}

QList<FakeAdb::Invocation> FakeAdb::invocationRecords() const {
    return invocationRecordsIn(m_folder);
}

QList<FakeAdb::Invocation> FakeAdb::invocationRecordsIn(const QString& folder) {
    QFile log(QDir(folder).filePath(QString::fromLatin1(FakeAdbFiles::invocationsName)));
    // The file first appears with the first invocation, so before that the list is empty.
    if (!log.open(QIODevice::ReadOnly)) return {};
    RecordReader reader(log.readAll());
    QList<Invocation> records;
    while (!reader.atEnd()) {
        Invocation record;
        // Read in a statement of its own because the operands of `|` have no fixed order of
        // evaluation, and the low half comes first in the file. Low 5 and high 1 give 4294967301.
        const quint64 low = reader.u32();
        record.pid = qint64(quint64(reader.u32()) << 32 | low);
        // Testing ok() as well stops a damaged, huge count from looping on after the data has run
        // out.
        for (quint32 count = reader.u32(); count > 0 && reader.ok(); --count) {
            record.args.append(QString::fromUtf8(reader.sized()));
        }
        // An incomplete last entry is dropped; the entries before it are kept.
        if (!reader.ok()) break;
        records.append(record);
    }
    return records;
}

QList<std::pair<QString, QByteArray>> FakeAdb::files() const {
    const QString table = QString::fromLatin1(FakeAdbFiles::tableName);
    // Throws while the program is taken away, since readFile can't open it then.
    return {{m_program.name, readFile(path())}, {table, readFile(QDir(m_folder).filePath(table))}};
}

// Written beside it and renamed over it: an invocation that has started has read its table
// already, and a new one never finds a half-written one.
void FakeAdb::writeTable() const {
    // The magic has no terminating NUL, so its size of 4 must be given.
    QByteArray table(FakeAdbFiles::tableMagic, sizeof FakeAdbFiles::tableMagic);
    appendU32(table, quint32(m_rules.size()));
    for (const Rule& rule : m_rules) {
        appendU32(table, quint32(rule.prefix.size()));
        for (const QString& argument : rule.prefix) {
            const bool any = argument == anyArgument;
            table.append(char(any ? FakeAdbFiles::anyArgument : FakeAdbFiles::literalArgument));
            // A wildcard still gets a size, of 0, because the reader expects a kind and a sized
            // text for every argument.
            appendSized(table, any ? QByteArray() : argument.toUtf8());
        }
        // A negative code survives the unsigned field: -1 is stored as 0xffffffff and the program
        // casts it back to a signed 32-bit value.
        appendU32(table, quint32(rule.reply.exitCode));
        appendU32(table, quint32(rule.reply.delay.count()));
        // The flags are separate bits, so a reply that both hangs and reads its input stores 3.
        table.append(char((rule.reply.hang ? FakeAdbFiles::hangs : 0) |
                          (rule.reply.readsInput ? FakeAdbFiles::readsInput : 0)));
        appendSized(table, rule.reply.stdOut);
        appendSized(table, rule.reply.stdErr);
    }

    const QString target = QDir(m_folder).filePath(QString::fromLatin1(FakeAdbFiles::tableName));
    const QString next = target + QStringLiteral(".next");
    writeFile(next, table);
    std::error_code failure;
    // Replaces an existing target, which QFile::rename would refuse to do. Both names are in one
    // folder, so the rename doesn't cross file systems.
    std::filesystem::rename(QFileInfo(next).filesystemFilePath(),
                            QFileInfo(target).filesystemFilePath(), failure);
    if (failure) {
        throw std::runtime_error("FakeAdb cannot replace " + target.toStdString() + ": " +
                                 failure.message());
    }
}
