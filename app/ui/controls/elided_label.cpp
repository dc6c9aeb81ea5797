#include "ui/controls/elided_label.h"

#include <QFontMetrics>
#include <QPainter>

ElidedLabel::ElidedLabel(const QString& text, TextStyle style, QWidget* parent)
    : QWidget(parent), m_text(text), m_style(style) {
    // Never wider than its text; narrower, down to nothing, when space is short.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

// The style's own font, whatever the widget's font has been set to by a theme.
QFontMetrics ElidedLabel::metrics() const { return QFontMetrics(m_style.font()); }

QString ElidedLabel::shownText() const {
    return metrics().elidedText(m_text, Qt::ElideRight, width());
}

QSize ElidedLabel::sizeHint() const {
    return {metrics().horizontalAdvance(m_text) + 1, metrics().height()};
}

QSize ElidedLabel::minimumSizeHint() const { return {0, metrics().height()}; }

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(m_style.font());
    painter.setPen(QColor::fromRgb(m_style.colour));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}
