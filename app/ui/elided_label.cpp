/*
 * Paints one line of text, cut with an ellipsis when the widget is narrower than the text. The cut
 * is worked out from the current width on each call, so a resize leaves no stale text behind.
 */
#include "ui/elided_label.h"

#include <QFontMetrics>
#include <QPainter>

ElidedLabel::ElidedLabel(const QString& text, TextStyle style, QWidget* parent)
    : QWidget(parent), m_text(text), m_style(style) {
    setFont(style.font());
    // Never wider than its text; narrower, down to nothing, when space is short.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QString ElidedLabel::shownText() const {
    return fontMetrics().elidedText(m_text, Qt::ElideRight, width());
}

QSize ElidedLabel::sizeHint() const {
    return {fontMetrics().horizontalAdvance(m_text), fontMetrics().height()};
}

// The zero width lets a layout squeeze the label below its text, while the height stays that of
// one line.
QSize ElidedLabel::minimumSizeHint() const { return {0, fontMetrics().height()}; }

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(QColor::fromRgb(m_style.colour));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}
