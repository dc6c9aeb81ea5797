#pragma once

#include <QWidget>

#include "adb/device.h"

// A device status at a glance: a 6 x 6 dot and the status label, both in the status colour.
class StatusBadge : public QWidget {
    Q_OBJECT
public:
    explicit StatusBadge(DeviceStatus status, QWidget* parent = nullptr);

    QString label() const;
    QColor colour() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DeviceStatus m_status;
};
