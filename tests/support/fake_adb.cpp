#include "fake_adb.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "process_guard.h"

namespace {

constexpr char argumentSeparator = '\x1f';
constexpr char invocationSeparator = '\x1e';

QString shellQuoted(const QString& text) {
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) < 0) {
        throw std::runtime_error("FakeAdb cannot write " + path.toStdString());
    }
}

// The line of a rule block that prints `bytes` (kept in `file` too), followed by `redirect`. A
// short answer is printed by the shell itself, as octal escapes, so that it costs no process of
// its own (many devices answering at once share the machine); a long one, or one holding a NUL,
// is copied by `cat`.
bool shellPrints(const QByteArray& bytes) { return bytes.size() <= 4096 && !bytes.contains('\0'); }

QString printing(const QByteArray& bytes, const QString& file, const QString& redirect) {
    if (bytes.isEmpty()) return {};
    if (!shellPrints(bytes)) {
        return QStringLiteral("  cat %1%2\n").arg(file, redirect);
    }
    QString escaped;
    for (const char byte : bytes) {
        escaped += QStringLiteral("\\%1").arg(uchar(byte), 3, 8, QLatin1Char('0'));
    }
    return QStringLiteral("  printf '%1'%2\n").arg(escaped, redirect);
}

}  // namespace

FakeAdb::FakeAdb() {
    if (!m_dir.isValid()) throw std::runtime_error("FakeAdb has no temporary folder");
    writeScript();
}

FakeAdb::~FakeAdb() {
    QList<qint64> ended;
    for (const Invocation& record : invocationRecords()) {
        if (terminateOwnChild(record.pid)) ended.append(record.pid);
    }
    // Lets the process objects the runner gave up on see their child end, reap it and go.
    const QDeadlineTimer patience(std::chrono::seconds(5));
    while (std::any_of(ended.begin(), ended.end(), processExists) && !patience.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void FakeAdb::on(QStringList argsPrefix, Reply reply) {
    const QString stem = m_dir.filePath(QStringLiteral("reply%1").arg(m_rules.size()));
    writeFile(stem + QStringLiteral(".out"), reply.stdOut);
    writeFile(stem + QStringLiteral(".err"), reply.stdErr);
    m_rules.append(Rule{std::move(argsPrefix), std::move(reply)});
    writeScript();
}

QString FakeAdb::path() const { return m_dir.filePath(QStringLiteral("adb")); }

QList<QStringList> FakeAdb::invocations() const {
    QList<QStringList> all;
    for (const Invocation& record : invocationRecords()) all.append(record.args);
    return all;
}

QList<FakeAdb::Invocation> FakeAdb::invocationRecords() const {
    QFile log(m_dir.filePath(QStringLiteral("invocations")));
    if (!log.open(QIODevice::ReadOnly)) return {};
    QList<Invocation> records;
    for (const QByteArray& entry : log.readAll().split(invocationSeparator)) {
        if (entry.isEmpty()) continue;
        QList<QByteArray> fields = entry.split(argumentSeparator);
        fields.removeLast();  // every field ends with a separator
        Invocation record;
        record.pid = fields.takeFirst().toLongLong();
        for (const QByteArray& field : fields) record.args.append(QString::fromUtf8(field));
        records.append(record);
    }
    return records;
}

// The script records "pid, args..." as one entry, then runs the first matching rule block; the
// blocks are written newest first.
void FakeAdb::writeScript() const {
    // The entry is built and written with builtins only, in one write, so that invocations
    // running at the same time never interleave their entries and no process is forked for it.
    // The separators stand in the script as they are.
    QString script =
        QStringLiteral(
            "#!/bin/sh\n"
            "dir=%1\n"
            "entry=\"$$%2\"\n"
            "for argument in \"$@\"; do entry=\"$entry$argument%2\"; done\n"
            "printf '%s%3' \"$entry\" >> \"$dir/invocations\"\n")
            .arg(shellQuoted(m_dir.path()), QChar(argumentSeparator), QChar(invocationSeparator));
    for (qsizetype index = m_rules.size() - 1; index >= 0; --index) script += ruleBlock(index);
    script += QStringLiteral("exit 0\n");

    // Written beside it and renamed over it: an invocation still running reads on in the script
    // it started with, and a new one never finds a half-written or unexecutable file.
    const QString next = path() + QStringLiteral(".next");
    writeFile(next, script.toUtf8());
    QFile::setPermissions(next, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (std::rename(QFile::encodeName(next).constData(), QFile::encodeName(path()).constData()) !=
        0) {
        throw std::runtime_error("FakeAdb cannot replace " + path().toStdString());
    }
}

QString FakeAdb::ruleBlock(qsizetype index) const {
    const Rule& rule = m_rules[index];
    QStringList conditions{QStringLiteral("[ $# -ge %1 ]").arg(rule.prefix.size())};
    for (qsizetype position = 0; position < rule.prefix.size(); ++position) {
        if (rule.prefix[position] == anyArgument) continue;
        conditions.append(QStringLiteral("[ \"${%1}\" = %2 ]")
                              .arg(position + 1)
                              .arg(shellQuoted(rule.prefix[position])));
    }
    const QString stem = QStringLiteral("\"$dir/reply%1").arg(index);
    QString block = QStringLiteral("if %1; then\n").arg(conditions.join(QStringLiteral(" && ")));
    if (rule.reply.readsInput) block += QStringLiteral("  cat > /dev/null\n");
    if (rule.reply.hang) block += QStringLiteral("  exec sleep 3600\n");
    const QString printed =
        printing(rule.reply.stdOut, stem + QStringLiteral(".out\""), QString()) +
        printing(rule.reply.stdErr, stem + QStringLiteral(".err\""), QStringLiteral(" >&2"));
    const QString pause = QString::number(double(rule.reply.delay.count()) / 1000.0);
    if (rule.reply.delay.count() == 0) {
        block += printed;
    } else if (rule.reply.exitCode == 0 && shellPrints(rule.reply.stdOut) &&
               shellPrints(rule.reply.stdErr)) {
        // Printed at once by the shell, then the pause becomes the process itself: no fork,
        // and a SIGTERM to the invocation's process id ends it.
        block += printed + QStringLiteral("  exec sleep %1\n").arg(pause);
    } else {
        // The pause starts before the output is copied, so that the answer (the exit) comes as
        // close to the delay as the machine allows; it runs in a child that a SIGTERM to the
        // script ends as well.
        block += QStringLiteral(
                     "  trap 'kill $pause 2>/dev/null; exit 143' TERM\n"
                     "  sleep %1 &\n  pause=$!\n%2  wait $pause\n")
                     .arg(pause, printed);
    }
    block += QStringLiteral("  exit %1\nfi\n").arg(rule.reply.exitCode);
    return block;
}
