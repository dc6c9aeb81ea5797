/*
 * Shows a running batch and offers what can be done once it stops. The constructor builds one row
 * per entry, connects redraw() to the batch cell and queues the start for the event loop. From
 * then on each change of the cell goes through redraw(), which passes the entries to the rows and
 * the totals to the summary and the buttons. The screen keeps no progress of its own but reads it
 * from the batch each time. leave() is the way out for both Back and Done.
 */
#include "ui/batch/batch_provisioning_screen.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "state/app_state.h"
#include "ui/batch/batch_device_row.h"
#include "ui/controls/app_button.h"
#include "ui/controls/record_line.h"
#include "ui/controls/section_header.h"
#include "ui/controls/step_indicator.h"
#include "ui/look/palette.h"
#include "ui/look/text_style.h"
#include "ui/page/bottom_action_bar.h"

namespace {

// "1 device", "4 devices": `noun` is the singular.
QString counted(int count, const QString& noun) {
    // Only exactly 1 is singular, so 0 gives "0 devices".
    return QString::number(count) + u' ' + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

}  // namespace

BatchProvisioningScreen::BatchProvisioningScreen(AppState& state, ProvisioningBatch& batch,
                                                 QWidget* parent)
    : WizardPage(QStringLiteral("Device Provisioning"), parent), m_state(state), m_batch(&batch) {
    QVBoxLayout* column = body();
    column->addWidget(new StepIndicator(1, this), 0, Qt::AlignHCenter);
    column->addSpacing(32);
    const int runnable = batch.runnableCount();
    m_heading = new SectionHeader(
        Icon::autoProvision,
        QStringLiteral("Provisioning ") + counted(runnable, QStringLiteral("Device")), this);
    column->addWidget(m_heading);
    column->addSpacing(8);
    m_summary = TextStyle::body.withColour(Palette::textSecondary).makeLabel(QString(), this);
    // The outcome can be quoted into a hand-over note as it is.
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_summary);
    m_recordSpace = new QWidget(this);
    auto* recordColumn = new QVBoxLayout(m_recordSpace);
    recordColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_recordSpace);
    column->addSpacing(24);

    // Rows are added in entry order, as redraw() matches row and entry by index alone.
    for (int index = 0; index < batch.size(); ++index) {
        auto* row = new BatchDeviceRow(batch.entry(index).device.device.serial, this);
        connect(row, &BatchDeviceRow::copied, this, &WizardPage::showSnackBar);
        m_rows.append(row);
        column->addWidget(row);
        column->addSpacing(8);
    }

    m_back = new AppButton(QStringLiteral("Back"), AppButtonVariant::secondary, this);
    m_primary = new AppButton(QString(), AppButtonVariant::primary, this);
    setActionBar(new BottomActionBar(m_back, m_primary, 16, this));

    m_batchWatch = m_state.batchCell.watch();
    connect(&m_state.batchCell, &Cell::changed, this, &BatchProvisioningScreen::redraw);
    // The first redraw also gives the buttons their actions and the primary button its label,
    // which was created empty.
    redraw();
    // Starting publishes states that redraw this screen, so it waits until the screen is built.
    QTimer::singleShot(0, this, [this] {
        if (m_batch) m_batch->start();
    });
}

void BatchProvisioningScreen::leave() {
    // The frame may take the screen down in answer; the state is tidied all the same.
    AppState& state = m_state;
    // Disconnected first, so nothing that ending the batch does to the cell can reach redraw() on
    // a screen that is being left.
    disconnect(&state.batchCell, &Cell::changed, this, &BatchProvisioningScreen::redraw);
    emit left();
    state.endBatch();
    // The provisioned devices have rebooted: the selection lists what is attached now.
    state.devicesCell.invalidate();
}

void BatchProvisioningScreen::redraw() {
    const ProvisioningBatch* shown = m_batch;
    // The QPointer turns null when the batch is deleted, which can happen before the screen itself
    // is gone.
    if (!shown) return;
    for (int index = 0; index < m_rows.size(); ++index) m_rows[index]->follow(shown->entry(index));
    showSummary(shown->isRunning(), shown->provisionedCount(), shown->failedCount(),
                shown->isRecorded());
    showActions(shown->isRunning(), shown->failedCount());
}

void BatchProvisioningScreen::showSummary(bool running, int provisioned, int failed,
                                          bool recorded) {
    const int runnable = m_batch->runnableCount();
    if (running) {
        m_summary->setText(QStringLiteral("Provisioning ") +
                           counted(runnable, QStringLiteral("device")) + QStringLiteral("..."));
    } else {
        // With 3 provisioned and 1 failed out of 4 this reads "3 of 4 provisioned, 1 failed";
        // without failures the second part is dropped. The total is the runnable count, not the
        // number of rows.
        m_summary->setText(QStringLiteral("%1 of %2 provisioned").arg(provisioned).arg(runnable) +
                           (failed > 0 ? QStringLiteral(", %1 failed").arg(failed) : QString()));
    }
    // The line is built or removed only when the flag flips; other redraws leave the existing
    // widget alone. If a retry makes the batch unrecorded again, the line goes away.
    if (recorded == (m_recordLine != nullptr)) return;
    delete m_recordLine;
    m_recordLine = nullptr;
    if (recorded) {
        m_recordLine = new RecordLine([this] { m_state.openRecordFolder(); }, m_recordSpace);
        m_recordSpace->layout()->addWidget(m_recordLine);
    }
}

void BatchProvisioningScreen::showActions(bool running, int failed) {
    // An empty action disables the button, so the screen cannot be left through Back while devices
    // are being provisioned.
    m_back->setAction(running ? AppButton::Action() : [this] { leave(); });
    if (running) {
        m_primary->setLabel(QStringLiteral("Running..."));
        m_primary->setLeadingIcon(std::nullopt);
        m_primary->setAction(nullptr);
    } else if (failed > 0) {
        m_primary->setLabel(QStringLiteral("Retry Failed"));
        m_primary->setLeadingIcon(Icon::refresh);
        // Retrying may redraw this screen and replace this very action during the click; AppButton
        // runs a copy, so that does no harm.
        m_primary->setAction([this] { m_batch->retryFailed(); });
    } else {
        m_primary->setLabel(QStringLiteral("Done"));
        m_primary->setLeadingIcon(Icon::check);
        m_primary->setAction([this] { leave(); });
    }
}
