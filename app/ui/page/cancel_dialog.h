#pragma once

#include <QDialog>
#include <functional>

class QPushButton;

// Asks whether the technician really wants to leave the device setup. Window-modal and
// non-blocking: it is opened with open(), never run in an event loop of its own.
class CancelDialog : public QDialog {
    Q_OBJECT
public:
    // `onCancel` runs after the dialog closed through its "Cancel" action.
    CancelDialog(std::function<void()> onCancel, QWidget* parent);

    QPushButton* continueButton() const { return m_continue; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QPushButton* m_continue;
    QPushButton* m_cancel;
};
