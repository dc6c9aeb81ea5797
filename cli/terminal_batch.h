#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <optional>

#include "cli/output_format.h"
#include "provisioning/provisioning_batch.h"

class AppServices;
class Console;

// Devices provisioned side by side by the one provisioning runner, on the one services graph;
// every step of every run is written out as it happens, and every run's end is counted.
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

    TerminalBatch(AppServices& services, Console& console, OutputFormat format,
                  QObject* parent = nullptr);
    ~TerminalBatch() override;

    // Provisions the device in its turn; a device whose run ended may be started again. One
    // that shares its serial with another fails at once and is never asked.
    void start(const BatchDevice& device);
    void start(const QString& serial);
    // Started and not ended yet: running or waiting for its turn.
    qsizetype runningCount() const { return m_running.size(); }
    // For a program about to end: every run in progress is recorded as "interrupted" and
    // written out as such, and the waiting ones never start; they report nothing more.
    void interruptRunning();
    const Tally& tally() const { return m_tally; }
    // At the end: says why rows of these runs are not in the provisioning record, when some
    // are not; true then. Every append tries the kept rows again, so the latest one tells.
    bool sayRowsMissing() const;

signals:
    void runFinished(const QString& serial, bool provisioned);
    // No run is in progress any more.
    void settled();

private:
    void report(int index);
    // Says at once when a run's row could not be written, and remembers why. A run refused
    // before it started has no row to miss.
    void noteRecord(const AutoProvisionState& ended);
    void finished(const QString& serial, bool provisioned);

    Console& m_console;
    OutputFormat m_format;
    ProvisioningBatch m_runner;
    QSet<QString> m_running;
    Tally m_tally;
    std::optional<QString> m_recordFailure;
};
