#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>

// A stand-in for the ADB executable: a POSIX shell script in a temporary folder that records
// every invocation and answers from a table.
//
//     FakeAdb adb;
//     adb.on({"-s", "S", "install"}, {.exitCode = 0, .stdOut = "Success"});
//     ... run adb.path() ...
//     EXPECT_EQ(adb.invocations(), (QList<QStringList>{{"-s", "S", "install", "-r", "a.apk"}}));
//
// An invocation is answered by the most recently added rule whose arguments are a prefix of its
// own (`anyArgument` in a rule matches every argument in its place); without a match it exits 0
// and prints nothing (so `version` passes). Invocations are recorded in order; arguments may hold
// any bytes except the separators \x1e and \x1f. Rules may be added while invocations run: each
// goes on with the table it started with. Invocations still running when the FakeAdb ends are
// killed by their process id.
class FakeAdb {
public:
    struct Reply {
        int exitCode = 0;
        QByteArray stdOut{};  // raw bytes, so invalid UTF-8 can be produced
        QByteArray stdErr{};
        std::chrono::milliseconds delay{0};  // before answering
        bool hang = false;        // never answers: waits (about an hour) in the same process
        bool readsInput = false;  // reads its standard input to the end before answering
    };
    struct Invocation {
        QStringList args;
        qint64 pid = 0;  // the process that ran, alive for as long as a hanging reply waits
    };

    // Stands in a rule for any argument, such as every device's serial.
    static inline const QString anyArgument = QStringLiteral("\x1f*");

    FakeAdb();
    // Ends every invocation that is still running, however the test ended.
    ~FakeAdb();
    FakeAdb(const FakeAdb&) = delete;
    FakeAdb& operator=(const FakeAdb&) = delete;

    void on(QStringList argsPrefix, Reply reply);
    QString path() const;
    QString folder() const { return m_dir.path(); }
    QList<QStringList> invocations() const;
    QList<Invocation> invocationRecords() const;

private:
    struct Rule {
        QStringList prefix;
        Reply reply;
    };

    void writeScript() const;
    QString ruleBlock(qsizetype index) const;

    QTemporaryDir m_dir;
    QList<Rule> m_rules;
};
