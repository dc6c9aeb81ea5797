#pragma once

#include <QList>

#include "core/cell.h"
#include "provisioning/auto_provision_state.h"
#include "ui/page/wizard_page.h"

class AppButton;
class AppState;
class AutoProvisionController;
class DevicePill;
class ProgressBar;
class RecordLine;
class QLabel;
class ResultCard;
class StepRow;

// The wizard's second step: provisions the selected device as soon as it opens, follows the
// run step by step and ends with the device's serial and IMEI, or with the error and Retry.
// Leaving it (Back or Done) puts the run back to idle for the next opening.
class ProvisioningScreen : public WizardPage {
    Q_OBJECT
public:
    explicit ProvisioningScreen(AppState& state, QWidget* parent = nullptr);

    AppButton* backButton() const { return m_back; }
    AppButton* primaryButton() const { return m_primary; }
    const QList<StepRow*>& stepRows() const { return m_rows; }
    DevicePill* devicePill() const { return m_pill; }
    ProgressBar* progressBar() const { return m_bar; }
    QLabel* statusLine() const { return m_statusLine; }
    // The card shown, or nothing.
    ResultCard* resultCard() const { return m_card; }
    // The line under the card that says whether the run is in the provisioning record.
    RecordLine* recordLine() const { return m_recordLine; }

signals:
    // Back or Done: the technician leaves the screen.
    void left();

private:
    AutoProvisionController& controller() const;
    void open();
    void leave();
    void showDevice();
    void redraw();
    void showCard(const AutoProvisionState& shown);
    // Whether the run's row is in the provisioning record, or why not.
    void showRecordLine(const AutoProvisionState& shown, QWidget* space);
    void showActions(AutoProvisionStep step);

    AppState& m_state;
    QWidget* m_pillSpace;
    DevicePill* m_pill;
    QWidget* m_successSpace;
    QList<StepRow*> m_rows;
    QWidget* m_progressSpace;
    ProgressBar* m_bar;
    QLabel* m_statusLine;
    QWidget* m_failureSpace;
    ResultCard* m_card = nullptr;
    RecordLine* m_recordLine = nullptr;
    AppButton* m_back;
    AppButton* m_primary;
    CellWatch m_provisionWatch;
    CellWatch m_selectionWatch;
};
