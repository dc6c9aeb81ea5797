#pragma once

#include <QAbstractButton>

#include "core/icon.h"

// A button that is only an icon, with a hover hint that also names it. Hovering and pressing
// lay a round tint of the icon's colour under the icon.
class IconButton : public QAbstractButton {
    Q_OBJECT
public:
    IconButton(Icon icon, int iconSize, QRgb colour, const QString& hint,
               QWidget* parent = nullptr);

    Icon icon() const { return m_icon; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon m_icon;
    int m_iconSize;
    QColor m_colour;
};
