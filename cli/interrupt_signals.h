#pragma once

#include <QObject>

class QSocketNotifier;

// Ctrl-C, SIGINT and SIGTERM (Ctrl-C and Ctrl-Break on Windows) as a Qt signal on the event loop,
// counted: the program decides what the first and what a second one mean. A hang-up (SIGHUP;
// on Windows the console closed, the user logging off, the system shutting down) counts as a
// second one at once. While an instance
// lives they no longer end the program by themselves; at most one instance lives at a time.
class InterruptSignals final : public QObject {
    Q_OBJECT
public:
    explicit InterruptSignals(QObject* parent = nullptr);
    ~InterruptSignals() override;

    int count() const { return m_count; }

signals:
    // One more signal arrived; `count` of them so far.
    void received(int count);

private:
    // Queued from the console's handler thread on Windows.
    Q_INVOKABLE void deliver(bool hangUp);

    int m_count = 0;
#ifndef Q_OS_WIN
    QSocketNotifier* m_notifier = nullptr;
#endif
};
