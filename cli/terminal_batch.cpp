/*
 * Starts runs on the shared runner, writes each state change to the console and counts how runs
 * end. The set of running serials ties it together: start adds to it, the end of a run removes
 * from it, and changes for a serial outside it are ignored. Interrupting empties the set first and
 * then does its own writing and counting.
 */
#include "cli/terminal_batch.h"

#include "cli/console.h"
#include "provisioning/auto_provision_controller.h"
#include "provisioning/provisioning_step.h"
#include "state/app_services.h"

using namespace Qt::StringLiterals;

QString TerminalBatch::Tally::summary() const {
    QString text = u"%1 provisioned, %2 failed"_s.arg(provisioned).arg(failed);
    if (interrupted > 0) text += u", %1 interrupted"_s.arg(interrupted);
    return text;
}

TerminalBatch::TerminalBatch(AppServices& services, Console& console, OutputFormat format,
                             QObject* parent)
    : QObject(parent),
      m_console(console),
      m_format(format),
      m_runner({}, [&services] { return services.makeAutoProvisionController(); }) {
    // The runner reports each change by index, and report() looks the entry up again.
    connect(&m_runner, &ProvisioningBatch::entryChanged, this, &TerminalBatch::report);
}

TerminalBatch::~TerminalBatch() = default;

void TerminalBatch::start(const BatchDevice& device) {
    const QString& serial = device.device.serial;
    if (device.sharesSerial) {
        AutoProvisionState refused;
        refused.step = AutoProvisionStep::error;
        refused.serial = serial;
        refused.error = BatchDevice::sharedSerialText;
        m_console.result(m_format.stateChange(refused));
        ++m_tally.failed;
        // This device never entered the running set, so only runFinished is sent, not settled.
        emit runFinished(serial, false);
        return;
    }
    int index = m_runner.indexOf(serial);
    // A serial seen before keeps its entry and is run again in place.
    if (index < 0) index = m_runner.add(device);
    // Added before run(), because report() would drop a change that arrives during that call.
    m_running.insert(serial);
    m_runner.run(index);
    // Past the limit it waits for a running one to end, and says so.
    if (m_runner.entry(index).phase == ProvisioningBatch::Phase::waiting) {
        m_console.result(m_format.waiting(serial));
    }
}

void TerminalBatch::start(const QString& serial) {
    start(BatchDevice{Device{serial, serial, DeviceStatus::online}, false});
}

void TerminalBatch::interruptRunning() {
    // Emptied first, so changes caused by the interruption are not reported and each cut run is
    // counted once, below.
    m_running.clear();
    const QList<std::pair<int, bool>> cut = m_runner.interruptRunning();
    for (const auto& [index, recorded] : cut) {
        const ProvisioningBatch::Entry entry = m_runner.entry(index);
        const ProvisioningStep& at = ProvisioningStep::of(entry.state.step);
        m_console.result(
            m_format.interrupted(entry.device.device.serial,
                                 at.isRunning() ? std::optional(at.step) : std::nullopt, recorded));
        ++m_tally.interrupted;
    }
    // Cut runs do not pass through finished(), so the end of the batch is announced here.
    if (!cut.isEmpty()) emit settled();
}

void TerminalBatch::report(int index) {
    // A copy, so the serial taken from it stays valid while listeners start other runs.
    const ProvisioningBatch::Entry entry = m_runner.entry(index);
    const QString& serial = entry.device.device.serial;
    if (!m_running.contains(serial)) return;
    m_console.result(m_format.stateChange(entry.state));
    const AutoProvisionStep step = entry.state.step;
    if (step != AutoProvisionStep::success && step != AutoProvisionStep::error) return;
    // Noted before finished(), whose signals can lead the owner to ask sayRowsMissing().
    noteRecord(entry.state);
    finished(serial, step == AutoProvisionStep::success);
}

void TerminalBatch::noteRecord(const AutoProvisionState& ended) {
    // A saved row clears an earlier failure; a run with neither a row nor an error leaves it as it
    // was.
    if (ended.recorded) m_recordFailure.reset();
    if (!ended.recordError) return;
    m_recordFailure = ended.recordError;
    m_console.message(u"Not saved to the provisioning record: "_s + *m_recordFailure);
}

bool TerminalBatch::sayRowsMissing() const {
    if (!m_recordFailure) return false;
    m_console.message(u"Runs are missing from the provisioning record: "_s + *m_recordFailure);
    return true;
}

void TerminalBatch::finished(const QString& serial, bool provisioned) {
    // Removed before the signals, so listeners see a count without this run. With two running, the
    // first end sends only runFinished and the second also sends settled, unless a listener has
    // started another by then.
    m_running.remove(serial);
    ++(provisioned ? m_tally.provisioned : m_tally.failed);
    emit runFinished(serial, provisioned);
    if (m_running.isEmpty()) emit settled();
}
