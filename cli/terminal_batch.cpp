#include "cli/terminal_batch.h"

#include "cli/console.h"
#include "provisioning/auto_provision_controller.h"
#include "state/app_state.h"

using namespace Qt::StringLiterals;

QString TerminalBatch::Tally::summary() const {
    QString text = u"%1 provisioned, %2 failed"_s.arg(provisioned).arg(failed);
    if (interrupted > 0) text += u", %1 interrupted"_s.arg(interrupted);
    return text;
}

TerminalBatch::TerminalBatch(AppState& state, Console& console, OutputFormat format,
                             QObject* parent)
    : QObject(parent), m_state(state), m_console(console), m_format(format) {}

TerminalBatch::~TerminalBatch() = default;

void TerminalBatch::start(const QString& serial) {
    std::unique_ptr<AutoProvisionController>& controller = m_controllers[serial];
    if (!controller) {
        controller = m_state.makeAutoProvisionController();
        connect(controller.get(), &AutoProvisionController::stateChanged, this,
                [this, serial] { report(serial); });
    }
    m_running.insert(serial);
    // Not awaited: the run reports through its controller's states.
    controller->start(serial);
}

void TerminalBatch::interruptRunning() {
    const QSet<QString> running = std::exchange(m_running, {});
    for (const QString& serial : running) {
        const bool recorded = m_controllers.at(serial)->interrupt();
        m_console.result(m_format.interrupted(serial, recorded));
        ++m_tally.interrupted;
    }
    if (!running.isEmpty()) emit settled();
}

void TerminalBatch::report(const QString& serial) {
    if (!m_running.contains(serial)) return;
    const AutoProvisionState& state = m_controllers.at(serial)->state();
    m_console.result(m_format.stateChange(state));
    if (state.step == AutoProvisionStep::success) finished(serial, true);
    if (state.step == AutoProvisionStep::error) finished(serial, false);
}

void TerminalBatch::finished(const QString& serial, bool provisioned) {
    m_running.remove(serial);
    ++(provisioned ? m_tally.provisioned : m_tally.failed);
    emit runFinished(serial, provisioned);
    if (m_running.isEmpty()) emit settled();
}
