#pragma once

#include <QWidget>

// The serial of the device being provisioned, in a pale green pill as wide as its content; a
// serial too long for the space ends in an ellipsis.
class DevicePill : public QWidget {
    Q_OBJECT
public:
    explicit DevicePill(QWidget* parent = nullptr);

    QString serial() const { return m_serial; }
    void setSerial(const QString& serial);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_serial;
};
