#pragma once

#include <QWidget>
#include <optional>

#include "provisioning/auto_provision_state.h"
#include "core/icon.h"

class QLabel;
class Spinner;

// One step of a provisioning run in the step list: a tinted icon tile, the label and a mark
// that tell whether the step is done, running, still to come or where the run failed.
class StepRow : public QWidget {
    Q_OBJECT
public:
    enum class Look { completed, active, pending, failed };

    StepRow(const QString& label, Icon icon, AutoProvisionStep step, QWidget* parent = nullptr);

    // The look of a row for `step` while the run stands at `current`. After a failure
    // (`current` is error) the row of `failedStep` fails, the rows before it are completed and
    // the rows after it pending; without a failed step every row is pending.
    static Look lookFor(AutoProvisionStep step, AutoProvisionStep current,
                        std::optional<AutoProvisionStep> failedStep);

    void follow(AutoProvisionStep current, std::optional<AutoProvisionStep> failedStep);
    Look look() const { return m_look; }
    AutoProvisionStep step() const { return m_step; }
    QString label() const;

    // Geometry, in widget coordinates.
    QRect tileRect() const;
    QRect markRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setLook(Look look);

    AutoProvisionStep m_step;
    Icon m_icon;
    Look m_look = Look::pending;
    QLabel* m_label;
    Spinner* m_spinner;
};
