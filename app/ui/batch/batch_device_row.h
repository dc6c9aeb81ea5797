#pragma once

#include <QString>
#include <optional>

#include "provisioning/provisioning_batch.h"
#include "ui/controls/rounded_box.h"

class CopyableValue;
class ErrorTextBox;
class ProgressBar;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class Spinner;

// One device of a batch run: its serial, where its run stands and, once the run has ended,
// its IMEI to copy or what went wrong. White while it waits or runs, then tinted like the
// result cards. Its accessible name is its serial and its status.
class BatchDeviceRow : public RoundedBox {
    Q_OBJECT
public:
    // The row looks as its device's run stands.
    using Look = ProvisioningBatch::Phase;

    explicit BatchDeviceRow(const QString& serial, QWidget* parent = nullptr);

    void follow(const ProvisioningBatch::Entry& entry);

    Look look() const { return m_look; }
    QString serial() const { return m_serial; }
    // "Waiting...", the running step's status line, "Provisioned" or "Failed".
    QString statusText() const;
    QRgb tint() const { return m_tint; }
    ProgressBar* progressBar() const { return m_bar; }
    Spinner* spinner() const { return m_spinner; }
    // The IMEI to copy; nothing unless provisioned with an IMEI.
    CopyableValue* imeiValue() const { return m_imei; }
    // What the failure means and what to do; nothing without a known cause.
    QLabel* causeLabel() const { return m_cause; }
    // The device's own text; nothing unless the run failed with one.
    ErrorTextBox* errorBox() const { return m_errorBox; }

signals:
    // A value was copied; `message` says so.
    void copied(const QString& message);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // What the row shows of an entry beyond its status line; rebuilt only when it changes.
    struct Outcome {
        Look look;
        std::optional<QString> imei;
        std::optional<QString> error;
        bool sharesSerial;
        bool operator==(const Outcome&) const = default;
    };

    void showLook(Look look, AutoProvisionStep step);
    void showOutcome(const Outcome& outcome);
    void clearOutcome();
    void showFailure(const Outcome& outcome);
    QRect tileRect() const;

    QString m_serial;
    Look m_look = Look::waiting;
    QRgb m_tint;
    std::optional<Outcome> m_outcome;
    QHBoxLayout* m_head;
    QLabel* m_status;
    Spinner* m_spinner;
    QWidget* m_progressSpace;
    ProgressBar* m_bar;
    QVBoxLayout* m_details;
    QWidget* m_detailsSpace;
    QWidget* m_mark = nullptr;
    CopyableValue* m_imei = nullptr;
    QLabel* m_cause = nullptr;
    ErrorTextBox* m_errorBox = nullptr;
};
