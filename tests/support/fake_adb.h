#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <optional>
#include <utility>

// A stand-in for the ADB executable: a copy of the test kit's fake adb program (no shell, so the
// same on Linux and Windows) that records every invocation and answers from a table beside it.
//
//     FakeAdb adb;
//     adb.on({"-s", "S", "install"}, {.exitCode = 0, .stdOut = "Success"});
//     ... run adb.path() ...
//     EXPECT_EQ(adb.invocations(), (QList<QStringList>{{"-s", "S", "install", "-r", "a.apk"}}));
//
// An invocation is answered by the most recently added rule whose arguments are a prefix of its
// own (`anyArgument` in a rule matches every argument in its place); without a match it exits 0
// and prints nothing, but for `version`, which it answers with ADB's banner (so it is taken for
// ADB). Invocations are recorded in order, each argument as
// its UTF-8 bytes. Rules may be added while invocations run: each goes on with the table it
// started with. A delay or a hang waits in the invocation's own process, so invocations still
// running when the FakeAdb ends are ended by their process id.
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

    // The built fake adb program and the name it takes in its folder.
    struct Program {
        QString file;
        QString name;
    };
    // This platform's: `adb`, or `adb.exe` on Windows.
    static Program builtProgram();

    // In a temporary folder of its own.
    FakeAdb();
    // In `folder` (made when missing and left in place), for a test that needs an adb at a
    // particular place, such as on a search path or in an SDK folder.
    explicit FakeAdb(const QString& folder);
    // Another build of the program, such as the Windows one for a program run under Wine, in a
    // temporary folder of its own, or in `folder`.
    explicit FakeAdb(Program program);
    FakeAdb(const QString& folder, Program program);
    // Ends every invocation that is still running, however the test ended.
    ~FakeAdb();
    FakeAdb(const FakeAdb&) = delete;
    FakeAdb& operator=(const FakeAdb&) = delete;

    void on(QStringList argsPrefix, Reply reply);
    QString path() const;
    QString folder() const { return m_folder; }
    QList<QStringList> invocations() const;
    QList<Invocation> invocationRecords() const;
    // The program taken away, so that starting it fails on every platform (Windows has no
    // execute permission to take), until it is put back.
    void takeAway() const;
    void putBack() const { install(); }
    // What a copy of a fake adb, made from files(), recorded in `folder`.
    static QList<Invocation> invocationRecordsIn(const QString& folder);
    // The program and its table by their names in folder(), to be copied elsewhere as they are,
    // e.g. into an archive.
    QList<std::pair<QString, QByteArray>> files() const;

private:
    struct Rule {
        QStringList prefix;
        Reply reply;
    };

    void install() const;
    void writeTable() const;

    Program m_program = builtProgram();
    std::optional<QTemporaryDir> m_dir;
    QString m_folder;
    QList<Rule> m_rules;
};
