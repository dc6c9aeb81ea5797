#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "cli/exit_code.h"
#include "cli/station_ledger.h"
#include "cli/subcommand.h"

class AppServices;
class Console;
class DeviceTracker;
class TerminalBatch;
struct CommandLine;

// `watch`: provisions every device once as it becomes Connected, following the adb server's
// device tracking, until SIGINT or SIGTERM. The first signal stops taking devices and waits for
// the running ones; a second cuts them short, each recorded as "interrupted".
class StationMode final : public QObject {
    Q_OBJECT
public:
    // On the context's device tracker.
    explicit StationMode(const Subcommand::Context& context);
    ~StationMode() override;

    QCoro::Task<ExitCode> execute();

signals:
    // Something the end depends on changed.
    void progressed();

private:
    void take(const QList<Device>& devices);
    void interruptArrived(int count);
    void stopTaking();
    ExitCode end();

    AppServices& m_services;
    Console& m_console;
    const CommandLine& m_options;
    DeviceTracker& m_tracker;
    std::unique_ptr<TerminalBatch> m_batch;
    StationLedger m_ledger;
    bool m_watching = false;
    bool m_stopping = false;
    std::optional<QString> m_trackingLost;
};
