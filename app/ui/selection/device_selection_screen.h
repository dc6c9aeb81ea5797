#pragma once

#include <QCoro/QCoroTask>

#include "core/cell.h"
#include "provisioning/batch_device.h"
#include "ui/page/wizard_page.h"

class AppButton;
class AppState;
class DeviceList;
class HintBox;
class RefreshRow;

// The wizard's first step: choosing the target device from the listed ones, with a hint for a
// selected device that is not ready and a Refresh that restarts the ADB server. Cancel asks
// before it leaves; Next is enabled exactly when the selected device is ready. Where either
// leads is the frame's choice.
class DeviceSelectionScreen : public WizardPage {
    Q_OBJECT
public:
    explicit DeviceSelectionScreen(AppState& state, QWidget* parent = nullptr);

    AppButton* cancelButton() const { return m_cancel; }
    AppButton* nextButton() const { return m_next; }
    DeviceList* deviceList() const { return m_deviceList; }
    RefreshRow* refreshRow() const { return m_refreshRow; }
    // The hint shown for the selected device; nullptr when there is none.
    HintBox* hint() const { return m_hint; }

signals:
    // The technician confirmed Cancel.
    void cancelled();
    // Next with a selected device.
    void deviceChosen();
    // "Provision All Connected": the Connected devices of the list as it is shown.
    void provisionAllChosen(const QList<BatchDevice>& devices);

private:
    void openCancelDialog();
    // Next and the hint follow the selected device as it was when it was clicked.
    void followSelection();
    void showHint(const QString& text, bool warning);
    void followDevices();
    void next();
    void provisionAll();
    // Restarts the ADB server, then clears the selection and reads the devices again.
    QCoro::Task<> refreshWithRestart();

    AppState& m_state;
    AppButton* m_cancel;
    AppButton* m_next;
    DeviceList* m_deviceList;
    QWidget* m_hintSlot;
    HintBox* m_hint = nullptr;
    RefreshRow* m_refreshRow;
    CellWatch m_selectionWatch;
};
