#include "ui/device_selection_screen.h"

#include <QVBoxLayout>

#include "ui/app_button.h"
#include "ui/bottom_action_bar.h"
#include "ui/cancel_dialog.h"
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
}

void DeviceSelectionScreen::openCancelDialog() {
    auto* dialog = new CancelDialog([this] { m_stack.pop(); }, this);
    dialog->open();
}
