#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <map>
#include <memory>

#include "cli/output_format.h"

class AppState;
class AutoProvisionController;
class Console;

// Devices provisioned side by side, one controller each on the one services graph; every step
// of every run is written out as it happens.
class TerminalBatch final : public QObject {
    Q_OBJECT
public:
    // How the runs ended.
    struct Tally {
        int provisioned = 0;
        int failed = 0;
        int interrupted = 0;

        // "2 provisioned, 1 failed", and the interrupted ones when there are any.
        QString summary() const;
    };

    TerminalBatch(AppState& state, Console& console, OutputFormat format,
                  QObject* parent = nullptr);
    ~TerminalBatch() override;

    // Starts provisioning the device; a device whose run ended may be started again.
    void start(const QString& serial);
    qsizetype runningCount() const { return m_running.size(); }
    // For a program about to end: every run in progress is recorded as "interrupted" and
    // written out as such; they report nothing more.
    void interruptRunning();
    const Tally& tally() const { return m_tally; }

signals:
    void runFinished(const QString& serial, bool provisioned);
    // No run is in progress any more.
    void settled();

private:
    void report(const QString& serial);
    void finished(const QString& serial, bool provisioned);

    AppState& m_state;
    Console& m_console;
    OutputFormat m_format;
    std::map<QString, std::unique_ptr<AutoProvisionController>> m_controllers;
    QSet<QString> m_running;
    Tally m_tally;
};
