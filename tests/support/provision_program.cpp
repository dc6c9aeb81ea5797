/*
 * Starts the program under test in its own folders and process group, gathers what it prints, and
 * signals it or waits for it. The readyRead handlers append to `m_out` and `m_err` while events
 * are handled, and the line and JSON readers work on those strings. Tests change `environment` and
 * `toolsFolder` before `start`, which copies them into the process; the signal methods need the id
 * that `start` stores.
 */
#include "provision_program.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QFile>
#include <QJsonDocument>

ProvisionProgram::ProvisionProgram(QString program)
    : environment(QProcessEnvironment::systemEnvironment()), m_program(std::move(program)) {
    // Dropped so that the session running the tests does not leak in; a test that needs one
    // inserts it into `environment` before `start`.
    for (const char* name : {"QT_QPA_PLATFORM", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "DISPLAY",
                             "WAYLAND_DISPLAY", "ANDROID_ADB_SERVER_PORT"}) {
        environment.remove(QString::fromLatin1(name));
    }
    environment.insert(QStringLiteral("HOME"), m_home.path());
    // What the program writes to its temporary folder stays in the test's folders.
    environment.insert(QStringLiteral("TMPDIR"), m_working.path());
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput,
                     [this] { m_out += QString::fromUtf8(m_process.readAllStandardOutput()); });
    QObject::connect(&m_process, &QProcess::readyReadStandardError,
                     [this] { m_err += QString::fromUtf8(m_process.readAllStandardError()); });
}

ProvisionProgram::~ProvisionProgram() {
    // Waiting after the kill lets the output handlers run while the strings they append to still
    // exist.
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.kill();
    m_process.waitForFinished(5000);
}

void ProvisionProgram::start(const QStringList& arguments) {
    // A copy, so `environment` keeps its own PATH. With `/t` as `toolsFolder` and `/usr/bin` as
    // PATH, the program gets `/t:/usr/bin`.
    QProcessEnvironment started = environment;
    if (!toolsFolder.isEmpty()) {
        started.insert(QStringLiteral("PATH"),
                       toolsFolder + u':' + started.value(QStringLiteral("PATH")));
    }
    m_process.setProcessEnvironment(started);
    m_process.setWorkingDirectory(m_working.path());
    // The leader of a group of its own, as a shell starts a foreground job.
    m_process.setChildProcessModifier([] { ::setpgid(0, 0); });
    m_process.start(m_program, arguments);
    ASSERT_TRUE(m_process.waitForStarted(5000)) << m_process.errorString().toStdString();
    // Kept because QProcess gives 0 once the program has ended.
    m_processId = m_process.processId();
}

bool ProvisionProgram::run(const QStringList& arguments, std::chrono::milliseconds limit) {
    start(arguments);
    return waitForExit(limit);
}

bool ProvisionProgram::waitForExit(std::chrono::milliseconds limit) {
    const bool ended =
        waitUntil([this] { return m_process.state() == QProcess::NotRunning; }, limit);
    // What the program wrote last is read before anyone looks.
    m_out += QString::fromUtf8(m_process.readAllStandardOutput());
    m_err += QString::fromUtf8(m_process.readAllStandardError());
    return ended;
}

void ProvisionProgram::pressCtrlC() { send(SIGINT, Receiver::processGroup); }
void ProvisionProgram::terminate() { send(SIGTERM, Receiver::program); }
void ProvisionProgram::hangUp() { send(SIGHUP, Receiver::processGroup); }
void ProvisionProgram::crash() { send(SIGKILL, Receiver::program); }

void ProvisionProgram::send(int signal, Receiver receiver) {
    // With an id of 0, kill would signal the test's own process group. A negative id addresses a
    // group: 4200 is the program, -4200 its whole group.
    ASSERT_GT(m_processId, 0);
    const pid_t program = pid_t(m_processId);
    ::kill(receiver == Receiver::processGroup ? -program : program, signal);
}

QStringList ProvisionProgram::outLines() const { return m_out.split(u'\n', Qt::SkipEmptyParts); }

QStringList ProvisionProgram::errLines() const { return m_err.split(u'\n', Qt::SkipEmptyParts); }

QList<QJsonObject> ProvisionProgram::jsonLines() const {
    QList<QJsonObject> objects;
    for (const QString& line : outLines()) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
        // An expectation, so reading goes on after a bad line; that line adds an empty object and
        // the later ones keep their positions.
        EXPECT_TRUE(document.isObject())
            << line.toStdString() << ": " << error.errorString().toStdString();
        objects.append(document.object());
    }
    return objects;
}
