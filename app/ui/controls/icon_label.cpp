/*
 * Paints one icon in a square of fixed size; replacing the icon schedules a repaint and leaves the
 * size as it was.
 */
#include "ui/controls/icon_label.h"

#include <QPainter>

#include "ui/look/icon_font.h"

IconLabel::IconLabel(Icon icon, int size, QRgb colour, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_size(size), m_colour(QColor::fromRgb(colour)) {
    setFixedSize(size, size);
}

void IconLabel::setIcon(Icon icon) {
    m_icon = icon;
    update();
}

void IconLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    IconFont::paint(painter, m_icon, rect(), m_size, m_colour);
}
