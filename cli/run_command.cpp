/*
 * Matches the requested devices against a single listing, starts them all in one TerminalBatch,
 * waits until none is running and turns the tally into the exit code. The choice is all or
 * nothing: one serial that is missing or not Connected ends the command with a usage error before
 * any run starts. Devices plugged in after the listing are not considered.
 */
#include "cli/run_command.h"

#include <QDeadlineTimer>

#include "cli/attached_devices.h"
#include "cli/console.h"
#include "cli/interrupt_signals.h"
#include "cli/terminal_batch.h"
#include "core/child_process.h"
#include "core/condition_wait.h"

using namespace Qt::StringLiterals;

std::variant<QList<BatchDevice>, UsageError> RunCommand::targets(const CommandLine& options,
                                                                 const QList<Device>& attached) {
    // Built from the whole listing before it is narrowed to the named serials, so the mark for a
    // shared serial does not depend on which devices were asked for.
    const QList<BatchDevice> connected = BatchDevice::connectedOf(attached);
    if (options.all) {
        if (connected.isEmpty()) return UsageError{u"No Connected device to provision"_s};
        return connected;
    }
    QList<BatchDevice> devices;
    for (const QString& serial : options.serials) {
        const auto found =
            std::find_if(attached.begin(), attached.end(),
                         [&](const Device& device) { return device.serial == serial; });
        if (found == attached.end()) return UsageError{u"Device %1 is not attached"_s.arg(serial)};
        if (found->status != DeviceStatus::online) {
            return UsageError{
                u"Device %1 is %2, not Connected"_s.arg(serial, statusLabel(found->status))};
        }
        // Connected, so among the connected ones, marked as they are.
        devices.append(
            *std::find_if(connected.begin(), connected.end(),
                          [&](const BatchDevice& one) { return one.device.serial == serial; }));
    }
    return devices;
}

QCoro::Task<ExitCode> RunCommand::execute() {
    const std::optional<QList<Device>> attached = co_await attachedDevices(m_adbPath, m_console);
    if (!attached) co_return ExitCode::noAdb;
    const std::variant<QList<BatchDevice>, UsageError> chosen = targets(m_options, *attached);
    if (const UsageError* error = std::get_if<UsageError>(&chosen)) {
        m_console.message(error->message);
        co_return ExitCode::usage;
    }

    // Declared before `interrupts`, so it is destroyed after it and the handler's reference to the
    // batch stays valid.
    TerminalBatch batch(m_services, m_console, m_options.format());
    // From here on a Ctrl-C is ours: the first waits for the runs, a second cuts them short.
    InterruptSignals interrupts;
    QObject::connect(&interrupts, &InterruptSignals::received, &batch, [&](int count) {
        // A hang-up counts as two at once and so comes straight here; a first Ctrl-C with nothing
        // running prints nothing.
        if (count > 1) {
            batch.interruptRunning();
        } else if (batch.runningCount() > 0) {
            m_console.message(u"waiting for %1 running"_s.arg(batch.runningCount()));
        }
    });
    for (const BatchDevice& device : std::get<QList<BatchDevice>>(chosen)) batch.start(device);
    co_await waitForCondition(
        &batch, &TerminalBatch::settled, [&batch] { return batch.runningCount() == 0; },
        QDeadlineTimer(QDeadlineTimer::Forever));
    // A run cut short leaves its command running: it ends with the program.
    co_await endChildProcesses();

    const TerminalBatch::Tally& tally = batch.tally();
    m_console.message(tally.summary());
    // Checked ahead of the tally: missing rows make the exit status failed even when no run
    // failed.
    if (batch.sayRowsMissing()) co_return ExitCode::failed;
    // One run cut short is enough: 0 failed and 1 interrupted add up to 1, which gives failed.
    co_return tally.failed + tally.interrupted == 0 ? ExitCode::done : ExitCode::failed;
}
