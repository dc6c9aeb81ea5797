/*
 * Paints a rounded square and then an icon over it, both taken from one stored look.
 */
#include "ui/controls/icon_tile.h"

#include <QPainter>

#include "ui/look/icon_font.h"

IconTile::IconTile(Look look, QWidget* parent) : QWidget(parent), m_look(look) {
    // Padding counts on both sides: an icon of 24 with padding 12 gives a 48-unit tile.
    const int side = look.iconSize + 2 * look.padding;
    setFixedSize(side, side);
}

void IconTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_look.fill);
    painter.drawRoundedRect(rect(), m_look.cornerRadius, m_look.cornerRadius);
    IconFont::paint(painter, m_look.icon, rect(), m_look.iconSize,
                    QColor::fromRgb(m_look.iconColour));
}
