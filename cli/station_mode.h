#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "cli/exit_code.h"
#include "cli/station_ledger.h"

class AppState;
class Console;
class DeviceTracker;
class Platform;
class TerminalBatch;
struct CommandLine;

// `watch`: provisions every device once as it becomes Connected, following the adb server's
// device tracking, until SIGINT or SIGTERM. The first signal stops taking devices and waits for
// the running ones; a second cuts them short, each recorded as "interrupted".
class StationMode final : public QObject {
    Q_OBJECT
public:
    StationMode(AppState& state, Platform& platform, Console& console, const CommandLine& options);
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

    AppState& m_state;
    Platform& m_platform;
    Console& m_console;
    const CommandLine& m_options;
    std::unique_ptr<TerminalBatch> m_batch;
    std::unique_ptr<DeviceTracker> m_tracker;
    StationLedger m_ledger;
    bool m_watching = false;
    bool m_stopping = false;
    std::optional<QString> m_trackingLost;
};
