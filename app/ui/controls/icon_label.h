/*
 * Keeps the icon, size and colour that each repaint reads; setIcon() changes only the icon, so a
 * swap leaves the size hint alone.
 */
#pragma once

#include <QColor>
#include <QWidget>

#include "core/icon.h"

// One icon, `size` units square, in one colour.
class IconLabel : public QWidget {
    Q_OBJECT
public:
    IconLabel(Icon icon, int size, QRgb colour, QWidget* parent = nullptr);

    Icon icon() const { return m_icon; }
    void setIcon(Icon icon);
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon m_icon;
    int m_size;
    QColor m_colour;
};
