/*
 * Paints a rounded rectangle from the stored fill, radius and optional edge. New colours replace
 * both fill and edge, so passing no edge removes the line.
 */
#include "ui/controls/rounded_box.h"

#include <QPainter>

RoundedBox::RoundedBox(QColor fill, qreal radius, std::optional<QColor> edge, QWidget* parent)
    : QWidget(parent), m_fill(fill), m_radius(radius), m_edge(edge) {}

void RoundedBox::setColours(QColor fill, std::optional<QColor> edge) {
    m_fill = fill;
    m_edge = edge;
    update();
}

void RoundedBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(m_fill);
    if (m_edge) {
        painter.setPen(QPen(*m_edge, 1));
    } else {
        painter.setPen(Qt::NoPen);
    }
    // A 1-unit line centred half a unit inside lands on whole pixels.
    const qreal inset = m_edge ? 0.5 : 0;
    // In a box 100 wide the line's centre runs from 0.5 to 99.5, so it covers the outermost unit.
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_radius,
                            m_radius);
}
