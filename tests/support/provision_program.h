#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <optional>

#include "record_file.h"
#include "wait_for.h"

// The shipped zentrova_provision run as a script or a technician at a terminal runs it: in a
// process group of its own (as a terminal's foreground job), with a home, a temporary folder and
// a working folder of its own, and `toolsFolder` (a fake adb) first on PATH. Ended by its id
// when the test ends.
class ProvisionProgram {
public:
    explicit ProvisionProgram(QString program);
    ~ProvisionProgram();
    ProvisionProgram(const ProvisionProgram&) = delete;
    ProvisionProgram& operator=(const ProvisionProgram&) = delete;

    // What the program's environment holds, set before start: PATH gets `toolsFolder` in front.
    QProcessEnvironment environment;
    QString toolsFolder;

    void start(const QStringList& arguments);
    // Runs the program to its end (at most `limit`); false when it did not end.
    bool run(const QStringList& arguments, std::chrono::milliseconds limit = testDeadline);
    bool waitForExit(std::chrono::milliseconds limit = testDeadline);
    // SIGINT to the program's process group, as Ctrl-C in a terminal sends it.
    void pressCtrlC();
    // SIGTERM to the program alone, as a service manager ends it.
    void terminate();
    // SIGHUP to the program's process group, as a closed terminal sends it.
    void hangUp();
    // SIGKILL to the program alone: it ends as in a crash, its children left running.
    void crash();

    qint64 processId() const { return m_processId; }
    int exitCode() const { return m_process.exitCode(); }
    bool exitedNormally() const { return m_process.exitStatus() == QProcess::NormalExit; }
    const QString& out() const { return m_out; }
    const QString& err() const { return m_err; }
    QStringList outLines() const;
    QStringList errLines() const;
    // Standard output read as JSON Lines; a line that is not an object fails the test.
    QList<QJsonObject> jsonLines() const;

    // The provisioning record in the support folder under the program's home; nothing when
    // there is none or it does not read strictly.
    std::optional<RecordFile> record() const { return RecordFile::findUnder(m_home.path()); }

    QString home() const { return m_home.path(); }
    QString workingFolder() const { return m_working.path(); }

private:
    enum class Receiver { program, processGroup };
    void send(int signal, Receiver receiver);

    QString m_program;
    QTemporaryDir m_home;
    QTemporaryDir m_working;
    QProcess m_process;
    qint64 m_processId = 0;
    QString m_out;
    QString m_err;
};
