#include "cli/interrupt_signals.h"

#include <QMetaObject>
#include <QPointer>
#include <algorithm>
#include <atomic>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>
#endif

#ifdef Q_OS_WIN

namespace {

std::atomic<InterruptSignals*> receiver{nullptr};

// Runs on a thread of its own: hands the event to the event loop and keeps the program alive.
BOOL WINAPI onConsoleControl(DWORD event) {
    const bool closed =
        event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
    if (!closed && event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    InterruptSignals* target = receiver.load();
    if (!target) return FALSE;
    QMetaObject::invokeMethod(target, "deliver", Qt::QueuedConnection, Q_ARG(bool, closed));
    // The console is going: Windows ends the process as soon as this returns (and a few seconds
    // later in any case), so it never returns; the program's own exit ends this thread once
    // the runs are recorded and the children ended.
    if (closed) ::Sleep(INFINITE);
    return TRUE;
}

}  // namespace

InterruptSignals::InterruptSignals(QObject* parent) : QObject(parent) {
    receiver.store(this);
    SetConsoleCtrlHandler(onConsoleControl, TRUE);
}

InterruptSignals::~InterruptSignals() {
    SetConsoleCtrlHandler(onConsoleControl, FALSE);
    receiver.store(nullptr);
}

#else

namespace {

// The handler may only do what is safe inside a signal handler: write one byte to a socket
// that the event loop reads.
int signalSockets[2] = {-1, -1};
pid_t owner = 0;

void onSignal(int signal) {
    // A child forked for a command gets a terminal's Ctrl-C too until it has moved to a process
    // group of its own, and runs this handler until it starts the command: the signal is the
    // program's, counted once.
    if (::getpid() != owner) return;
    const char byte = signal == SIGHUP ? 'h' : 'i';
    [[maybe_unused]] const auto written = ::write(signalSockets[0], &byte, 1);
}

void handle(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

}  // namespace

InterruptSignals::InterruptSignals(QObject* parent) : QObject(parent) {
    owner = ::getpid();
    // Not inherited by the children, and never blocking the handler.
    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalSockets);
    m_notifier = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        if (::read(signalSockets[1], &byte, 1) == 1) deliver(byte == 'h');
    });
    handle(SIGINT, onSignal);
    handle(SIGTERM, onSignal);
    handle(SIGHUP, onSignal);
    // With the terminal gone, what is still written must not end the program before the runs
    // are recorded.
    handle(SIGPIPE, SIG_IGN);
}

InterruptSignals::~InterruptSignals() {
    handle(SIGINT, SIG_DFL);
    handle(SIGTERM, SIG_DFL);
    handle(SIGHUP, SIG_DFL);
    handle(SIGPIPE, SIG_DFL);
    delete m_notifier;
    ::close(signalSockets[0]);
    ::close(signalSockets[1]);
    signalSockets[0] = signalSockets[1] = -1;
}

#endif

void InterruptSignals::deliver(bool hangUp) {
    // A closed terminal waits for nothing: it is the last word at once.
    m_count = hangUp ? std::max(m_count + 1, 2) : m_count + 1;
    emit received(m_count);
}
