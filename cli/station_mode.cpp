/*
 * Runs the watching command until it is interrupted or device tracking is lost. Device lists from
 * the tracker pass through the ledger, which names the serials to start; the batch runs them and
 * reports each end back to the ledger. Meanwhile one coroutine waits for two things together: the
 * stop flag and an empty batch. It checks them again on each progressed signal, so a change to
 * either one has to be followed by that signal.
 */
#include "cli/station_mode.h"

#include <QDeadlineTimer>
#include <variant>

#include "adb/device_tracker.h"
#include "cli/command_line.h"
#include "cli/console.h"
#include "cli/interrupt_signals.h"
#include "cli/terminal_batch.h"
#include "core/app_error.h"
#include "core/child_process.h"
#include "core/condition_wait.h"
#include "core/diagnostic_log.h"
#include "core/process_lock.h"
#include "state/app_services.h"

using namespace Qt::StringLiterals;

namespace {

// One station per adb server among this user's processes: two would provision every phone
// twice. Gives the hold, or what stops this station; nothing held when no lock can be made.
std::variant<std::unique_ptr<ProcessLock>, QString> holdServer(const Platform& platform) {
    const quint16 port = DeviceTracker::serverPortOf(platform);
    try {
        // The port is in the file name, so stations on different servers do not block each other:
        // port 5037 gives station-5037.lock.
        const QString path = ProcessLock::pathFor(platform, u"station-%1.lock"_s.arg(port));
        if (auto hold = ProcessLock::tryAcquire(path)) return hold;
        const std::optional<qint64> holder = ProcessLock::holderOf(path);
        return u"Another station is already watching the adb server on port %1%2. Stop it "
               u"first, or watch another server (ANDROID_ADB_SERVER_PORT)."_s.arg(port)
                   .arg(holder ? u" (process %1)"_s.arg(*holder) : QString());
    } catch (const AppError& error) {
        DiagnosticLog::write(u"StationMode: watching without a hold on the server: "_s +
                             error.text());
        // A null hold is still the first alternative, not a refusal text, so the caller carries on
        // without a lock.
        return std::unique_ptr<ProcessLock>();
    }
}

}  // namespace

// The context must carry a tracker, since its pointer is dereferenced here and is null by default.
StationMode::StationMode(const Subcommand::Context& context)
    : m_services(context.services),
      m_console(context.console),
      m_options(context.options),
      m_tracker(*context.tracker) {}

// Defined here because the header only declares TerminalBatch, and destroying the unique_ptr needs
// the whole type.
StationMode::~StationMode() = default;

QCoro::Task<ExitCode> StationMode::execute() {
    // A local of the coroutine, so the hold lasts across every wait until the command ends.
    auto hold = holdServer(m_services.platform());
    if (const QString* refusal = std::get_if<QString>(&hold)) {
        m_console.message(*refusal);
        co_return ExitCode::usage;
    }
    m_batch = std::make_unique<TerminalBatch>(m_services, m_console, m_options.format());
    connect(m_batch.get(), &TerminalBatch::runFinished, this,
            [this](const QString& serial, bool provisioned) {
                m_ledger.finished(serial, provisioned);
            });
    connect(m_batch.get(), &TerminalBatch::settled, this, &StationMode::progressed);
    connect(&m_tracker, &DeviceTracker::devicesChanged, this, &StationMode::take);
    connect(&m_tracker, &DeviceTracker::restarting, this,
            [this] { m_console.message(u"The adb server went away: starting it again."_s); });
    connect(&m_tracker, &DeviceTracker::lost, this, [this](const QString& reason) {
        // Stored before stopTaking, whose signal can let the wait finish and end() read the
        // reason.
        m_trackingLost = reason;
        stopTaking();
    });
    // From here on a Ctrl-C is ours.
    InterruptSignals interrupts;
    connect(&interrupts, &InterruptSignals::received, this, &StationMode::interruptArrived);

    // Started only when the batch exists and all signals are connected, as take() uses the batch.
    m_tracker.start();
    co_await waitForCondition(
        this, &StationMode::progressed,
        [this] { return m_stopping && m_batch->runningCount() == 0; },
        QDeadlineTimer(QDeadlineTimer::Forever));
    // A run cut short leaves its command running: it ends with the program.
    co_await endChildProcesses();
    co_return end();
}

void StationMode::take(const QList<Device>& devices) {
    if (m_stopping) return;
    // Said once the server follows the devices: from now on a device plugged in is seen.
    if (!m_watching) m_console.message(u"Watching for devices. Press Ctrl-C to stop."_s);
    m_watching = true;
    const StationLedger::Observation observation = m_ledger.observe(devices);
    for (const QString& notice : observation.notices) m_console.message(notice);
    // The observation is a local copy, so a run that ends inside start and calls back into the
    // ledger does not disturb this loop.
    for (const QString& serial : observation.starts) m_batch->start(serial);
}

void StationMode::interruptArrived(int count) {
    // Stopping comes first, so the flag is already set when cut runs make the batch settle. With
    // three runs, the first signal prints "waiting for 3 running" and the second cuts them.
    if (!m_stopping) stopTaking();
    if (count > 1) {
        m_batch->interruptRunning();
    } else if (m_batch->runningCount() > 0) {
        m_console.message(u"waiting for %1 running"_s.arg(m_batch->runningCount()));
    }
}

void StationMode::stopTaking() {
    m_stopping = true;
    m_tracker.stop();
    // With nothing running the batch will not settle again, so this signal is what wakes the wait.
    emit progressed();
}

ExitCode StationMode::end() {
    const TerminalBatch::Tally& tally = m_batch->tally();
    if (m_trackingLost) {
        m_console.message(u"Device tracking ended: %1. %2"_s.arg(*m_trackingLost, tally.summary()));
        return ExitCode::noAdb;
    }
    m_console.message(u"Station stopped: "_s + tally.summary());
    if (m_batch->sayRowsMissing()) return ExitCode::failed;
    // Failed runs alone do not change the exit code: 2 provisioned, 1 failed and 0 interrupted
    // still gives done.
    return tally.interrupted == 0 ? ExitCode::done : ExitCode::failed;
}
