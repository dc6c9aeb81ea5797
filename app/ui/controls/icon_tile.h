#pragma once

#include <QColor>
#include <QWidget>

#include "core/icon.h"

// A rounded, filled square holding one centred icon.
class IconTile : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QColor fill;
        int cornerRadius;
        Icon icon;
        int iconSize;
        QRgb iconColour;
        int padding;  // around the icon; the tile is iconSize + 2 * padding square
    };

    explicit IconTile(Look look, QWidget* parent = nullptr);

    Icon icon() const { return m_look.icon; }
    QColor fill() const { return m_look.fill; }
    QRgb iconColour() const { return m_look.iconColour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
};
