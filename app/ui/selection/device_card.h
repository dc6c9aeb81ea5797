#pragma once

#include <QVariantAnimation>
#include <QWidget>
#include <functional>

#include "adb/device.h"

// One attached device in the selection list: its connection tile, serial, status and, for a
// ready device, the round selection mark. A card whose status can be clicked hands its device
// to the click action; the others do not react. The border follows the selection over 200 ms.
class DeviceCard : public QWidget {
    Q_OBJECT
public:
    using ClickAction = std::function<void(const Device&)>;

    DeviceCard(Device device, bool selected, ClickAction onClick, QWidget* parent = nullptr);

    const Device& device() const { return m_device; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    // The border as drawn now (it moves during the animation).
    qreal borderWidth() const;
    QColor borderColour() const;
    bool isAnimating() const { return m_border.state() == QAbstractAnimation::Running; }

    static constexpr int borderMilliseconds = 200;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool isClickable() const;
    void click();
    // 0: the resting border, 1: the selected one.
    qreal selectedness() const;

    Device m_device;
    bool m_selected;
    ClickAction m_onClick;
    QVariantAnimation m_border;
};
