/*
 * Builds the page on which a device is picked and keeps its Next button in step with the shared
 * selection. The page keeps no copy of that selection: it reads the cell in AppState, and each
 * change signal runs followSelection(), which gives Next an action or takes it away. Next pushes
 * the provisioning page onto the screen stack, while Cancel pops the stack only from the dialog's
 * callback.
 */
#include "ui/device_selection_screen.h"

#include <QVBoxLayout>

#include "state/app_state.h"
#include "ui/app_button.h"
#include "ui/bottom_action_bar.h"
#include "ui/cancel_dialog.h"
#include "ui/provisioning_screen.h"
#include "ui/screen_stack.h"
#include "ui/section_header.h"
#include "ui/step_indicator.h"

DeviceSelectionScreen::DeviceSelectionScreen(AppState& state, ScreenStack& stack, QWidget* parent)
    : WizardPage(QStringLiteral("Device Setup Wizard"), parent), m_state(state), m_stack(stack) {
    QVBoxLayout* column = body();
    column->addWidget(new StepIndicator(0, this), 0, Qt::AlignHCenter);
    column->addSpacing(32);
    column->addWidget(new SectionHeader(Icon::phone, QStringLiteral("Select Target Device"), this));

    m_cancel = new AppButton(QStringLiteral("Cancel"), AppButtonVariant::secondary, this);
    m_cancel->setAction([this] { openCancelDialog(); });
    m_next = new AppButton(QStringLiteral("Next"), AppButtonVariant::primary, this);
    m_next->setTrailingIcon(Icon::forward);
    setActionBar(new BottomActionBar(m_cancel, m_next, 20, this));

    m_selectionWatch = m_state.selectedDeviceCell.watch();
    connect(&m_state.selectedDeviceCell, &Cell::changed, this,
            &DeviceSelectionScreen::followSelection);
    // The connection reports later changes only; this call sets Next for a selection that was made
    // before the page existed.
    followSelection();
}

namespace {

// No selection counts as not ready, and so does a status other than these two.
bool isReady(const std::optional<Device>& device) {
    return device &&
           (device->status == DeviceStatus::online || device->status == DeviceStatus::usbReady);
}

}  // namespace

void DeviceSelectionScreen::followSelection() {
    // An empty Action is what leaves Next disabled.
    m_next->setAction(isReady(m_state.selectedDeviceCell.get()) ? [this] { next(); }
                                                                : AppButton::Action());
}

void DeviceSelectionScreen::next() {
    // Read once more: only a selected device leads on.
    if (!m_state.selectedDeviceCell.get()) return;
    m_stack.push(new ProvisioningScreen(m_state, m_stack));
}

void DeviceSelectionScreen::openCancelDialog() {
    // Opening the dialog leaves the stack alone; the pop waits for the callback.
    auto* dialog = new CancelDialog([this] { m_stack.pop(); }, this);
    dialog->open();
}
