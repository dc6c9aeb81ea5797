#pragma once

#include <QList>
#include <QPointer>

#include "core/cell.h"
#include "provisioning/provisioning_batch.h"
#include "ui/page/wizard_page.h"

class AppButton;
class AppState;
class BatchDeviceRow;
class QLabel;
class RecordLine;
class SectionHeader;

// Shows a batch (the session's, in batchCell) one row per device and starts it as soon as it has
// opened; ends with how many were provisioned. Retry Failed runs the failed devices again in
// place; Back and Done return to the selection, whose list is then read again.
class BatchProvisioningScreen : public WizardPage {
    Q_OBJECT
public:
    BatchProvisioningScreen(AppState& state, ProvisioningBatch& batch, QWidget* parent = nullptr);

    SectionHeader* heading() const { return m_heading; }
    QLabel* summary() const { return m_summary; }
    // The line under the summary once every run is in the provisioning record, or nothing.
    RecordLine* recordLine() const { return m_recordLine; }
    const QList<BatchDeviceRow*>& rows() const { return m_rows; }
    AppButton* backButton() const { return m_back; }
    AppButton* primaryButton() const { return m_primary; }

signals:
    // Back or Done: the technician leaves the screen.
    void left();

private:
    void leave();
    void redraw();
    void showSummary(bool running, int provisioned, int failed, bool recorded);
    void showActions(bool running, int failed);

    AppState& m_state;
    // Leaving lets the session drop the batch while this screen is still being taken down.
    QPointer<ProvisioningBatch> m_batch;
    SectionHeader* m_heading;
    QLabel* m_summary;
    QWidget* m_recordSpace;
    RecordLine* m_recordLine = nullptr;
    QList<BatchDeviceRow*> m_rows;
    AppButton* m_back;
    AppButton* m_primary;
    CellWatch m_batchWatch;
};
