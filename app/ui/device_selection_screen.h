#pragma once

#include "core/cell.h"
#include "ui/wizard_page.h"

class AppButton;
class AppState;
class ScreenStack;

// The wizard's first step: choosing the target device. Cancel asks before it returns to the
// guide; Next is enabled exactly when the selected device is ready.
class DeviceSelectionScreen : public WizardPage {
    Q_OBJECT
public:
    DeviceSelectionScreen(AppState& state, ScreenStack& stack, QWidget* parent = nullptr);

    AppButton* cancelButton() const { return m_cancel; }
    AppButton* nextButton() const { return m_next; }

private:
    void openCancelDialog();
    // Next is enabled exactly when the selected device is ready to be provisioned.
    void followSelection();
    void next();

    AppState& m_state;
    ScreenStack& m_stack;
    AppButton* m_cancel;
    AppButton* m_next;
    CellWatch m_selectionWatch;
};
