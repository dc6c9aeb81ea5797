/*
 * Follows one device's provisioning run from start to result and lets the technician leave or
 * retry. The page is built once; after that, two cells of the shared state drive it: the selected
 * device fills the pill, and the controller's state sets step rows, progress, result card and
 * buttons. Control goes the other way through the controller, whose new states come back as
 * redraws. The run itself starts from the event loop, after construction.
 */
#include "ui/provisioning/provisioning_screen.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "provisioning/provisioning_step.h"
#include "state/app_state.h"
#include "ui/controls/app_button.h"
#include "ui/controls/copyable_value.h"
#include "ui/controls/progress_bar.h"
#include "ui/controls/record_line.h"
#include "ui/controls/section_header.h"
#include "ui/controls/step_indicator.h"
#include "ui/look/palette.h"
#include "ui/look/text_style.h"
#include "ui/page/bottom_action_bar.h"
#include "ui/provisioning/device_pill.h"
#include "ui/provisioning/result_card.h"
#include "ui/provisioning/step_row.h"

namespace {

using Step = AutoProvisionStep;

// A stretch of the body that is shown or hidden as a whole, with its own spacing.
QWidget* makeSpace(QWidget* parent, int top, int bottom) {
    auto* space = new QWidget(parent);
    auto* column = new QVBoxLayout(space);
    column->setContentsMargins(0, top, 0, bottom);
    column->setSpacing(0);
    // A hidden widget takes no room in its parent's layout, so its margins vanish along with its
    // content until showDevice() or redraw() shows it.
    space->hide();
    return space;
}

// The cast is unchecked and holds for widgets from makeSpace(), which gives each of them a
// QVBoxLayout.
QVBoxLayout* columnOf(QWidget* space) { return static_cast<QVBoxLayout*>(space->layout()); }

}  // namespace

ProvisioningScreen::ProvisioningScreen(AppState& state, QWidget* parent)
    : WizardPage(QStringLiteral("Device Provisioning"), parent), m_state(state) {
    QVBoxLayout* column = body();
    column->addWidget(new StepIndicator(1, this), 0, Qt::AlignHCenter);
    column->addSpacing(32);
    column->addWidget(
        new SectionHeader(Icon::autoProvision, QStringLiteral("Auto Provisioning"), this));
    column->addSpacing(8);
    column->addWidget(TextStyle::body.withColour(Palette::textSecondary)
                          .makeLabel(QStringLiteral("Installing MDM app, setting device owner, "
                                                    "and rebooting."),
                                     this));

    m_pillSpace = makeSpace(this, 16, 0);
    m_pill = new DevicePill(m_pillSpace);
    columnOf(m_pillSpace)->addWidget(m_pill, 0, Qt::AlignLeft);
    column->addWidget(m_pillSpace);
    column->addSpacing(24);

    // The success card goes above the step rows, the failure card below the progress. The 16 units
    // under it belong to the space, so no gap remains while it is hidden.
    m_successSpace = makeSpace(this, 0, 16);
    column->addWidget(m_successSpace);
    // The rows take the order of running() and are kept for redraw(). The icon is dereferenced
    // without a test, so each of these steps must have one.
    for (const ProvisioningStep& running : ProvisioningStep::running()) {
        auto* row = new StepRow(running.label, *running.icon, running.step, this);
        m_rows.append(row);
        column->addWidget(row);
    }
    column->addSpacing(24);

    m_progressSpace = makeSpace(this, 0, 0);
    m_bar = new ProgressBar(4, m_progressSpace);
    columnOf(m_progressSpace)->addWidget(m_bar);
    columnOf(m_progressSpace)->addSpacing(8);
    m_statusLine =
        TextStyle::body.withColour(Palette::textSecondary).makeLabel(QString(), m_progressSpace);
    columnOf(m_progressSpace)->addWidget(m_statusLine);
    column->addWidget(m_progressSpace);

    m_failureSpace = makeSpace(this, 16, 0);
    column->addWidget(m_failureSpace);

    m_back = new AppButton(QStringLiteral("Back"), AppButtonVariant::secondary, this);
    // The label stays empty until the redraw() at the end of the constructor sets label, icon and
    // action.
    m_primary = new AppButton(QString(), AppButtonVariant::primary, this);
    setActionBar(new BottomActionBar(m_back, m_primary, 16, this));

    // The signals report later changes only, so showDevice() and redraw() are also called once
    // below to show what the cells hold already.
    m_provisionWatch = m_state.autoProvisionCell.watch();
    connect(&m_state.autoProvisionCell, &Cell::changed, this, &ProvisioningScreen::redraw);
    m_selectionWatch = m_state.selectedDeviceCell.watch();
    connect(&m_state.selectedDeviceCell, &Cell::changed, this, &ProvisioningScreen::showDevice);
    showDevice();
    redraw();
    // Starting publishes states that redraw this screen, so it waits until the screen is built.
    QTimer::singleShot(0, this, &ProvisioningScreen::open);
}

AutoProvisionController& ProvisioningScreen::controller() const {
    return m_state.autoProvisionCell.get();
}

void ProvisioningScreen::open() {
    // Without a selected device no run is started.
    const std::optional<Device>& device = m_state.selectedDeviceCell.get();
    // Not awaited: the run reports through the controller's states.
    if (device) controller().start(device->serial);
}

void ProvisioningScreen::leave() {
    // The frame may take the screen down in answer; the run is reset all the same.
    AutoProvisionController& run = controller();
    // From here on just the local reference is used and no member of the screen, which is why the
    // controller is fetched before the signal.
    emit left();
    run.reset();
}

void ProvisioningScreen::showDevice() {
    const std::optional<Device>& device = m_state.selectedDeviceCell.get();
    if (device) m_pill->setSerial(device->serial);
    // Without a device the pill keeps its old serial, but its space is hidden.
    m_pillSpace->setVisible(device.has_value());
}

// Derives everything from the current state and nothing from the previous one, so it may run any
// number of times and after any change of step.
void ProvisioningScreen::redraw() {
    const AutoProvisionState& shown = controller().state();
    for (StepRow* row : m_rows) row->follow(shown.step, shown.failedStep);

    const ProvisioningStep& step = ProvisioningStep::of(shown.step);
    // Outside the running steps the bar and status line keep their last values out of sight; they
    // are set again when a step runs.
    m_progressSpace->setVisible(step.isRunning());
    if (step.isRunning()) {
        m_bar->setValue(step.fraction);
        m_statusLine->setText(step.statusLine);
    }
    showCard(shown);
    showActions(shown.step);
}

void ProvisioningScreen::showCard(const AutoProvisionState& shown) {
    // No signal of the card leads here, so it can go at once.
    delete m_card;
    // Cleared at once, because a step that is neither success nor error makes no new card, and the
    // next redraw deletes through this pointer again.
    m_card = nullptr;
    delete m_recordLine;
    m_recordLine = nullptr;
    if (shown.step == Step::success) {
        m_card = ResultCard::success(shown.serial, shown.imei, m_successSpace);
        // The search covers values nested at any depth in the card. Deleting the card ends these
        // connections, so they do not pile up over redraws.
        for (CopyableValue* value : m_card->findChildren<CopyableValue*>()) {
            connect(value, &CopyableValue::copied, this, &WizardPage::showSnackBar);
        }
        columnOf(m_successSpace)->addWidget(m_card);
        showRecordLine(shown, m_successSpace);
    } else if (shown.step == Step::error) {
        m_card = ResultCard::failure(shown.error, m_failureSpace);
        columnOf(m_failureSpace)->addWidget(m_card);
        showRecordLine(shown, m_failureSpace);
        // It comes under the step list, which may push it out of view.
        bringIntoView(m_failureSpace);
    }
    // The scroll requested above waits for the event loop, so the failure space is already visible
    // when it runs.
    m_successSpace->setVisible(shown.step == Step::success);
    m_failureSpace->setVisible(shown.step == Step::error);
}

// Adds a line for a written record or for a failed one. With neither, m_recordLine stays null, as
// showCard() left it.
void ProvisioningScreen::showRecordLine(const AutoProvisionState& shown, QWidget* space) {
    const auto openFolder = [this] { m_state.openRecordFolder(); };
    if (shown.recorded) {
        m_recordLine = new RecordLine(openFolder, space);
    } else if (shown.recordError) {
        m_recordLine = new RecordLine(*shown.recordError, openFolder, space);
    } else {
        return;
    }
    columnOf(space)->addWidget(m_recordLine);
}

void ProvisioningScreen::showActions(AutoProvisionStep step) {
    const bool running = ProvisioningStep::of(step).isRunning();
    // During a run Back gets an empty action, so it cannot call leave() then. The empty Action is
    // spelled out because both branches of the conditional need a common type.
    m_back->setAction(running ? AppButton::Action() : [this] { leave(); });
    switch (step) {
        case Step::success:
            m_primary->setLabel(QStringLiteral("Done"));
            m_primary->setLeadingIcon(Icon::check);
            m_primary->setAction([this] { leave(); });
            break;
        case Step::error:
            m_primary->setLabel(QStringLiteral("Retry"));
            m_primary->setLeadingIcon(Icon::refresh);
            // Unlike start() in open(), retry() is given no serial. The controller is looked up at
            // the click, not when the action is set.
            m_primary->setAction([this] { controller().retry(); });
            break;
        // Covers the running steps and the time before the first of them; the button has no action
        // in either case.
        default:
            m_primary->setLabel(running ? QStringLiteral("Running...")
                                        : QStringLiteral("Starting..."));
            // After a retry the refresh icon of the error state would otherwise stay on the
            // button.
            m_primary->setLeadingIcon(std::nullopt);
            m_primary->setAction(nullptr);
    }
}
