/*
 * Lays out an icon beside a wrapping text and paints a rounded box behind them. One tint colours
 * the icon at full strength, the border at 0.30 and the fill at 0.08, while the text keeps the
 * secondary colour.
 */
#include "ui/hint_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "ui/icon_label.h"
#include "ui/palette.h"
#include "ui/text_style.h"

HintBox::HintBox(QRgb tint, Icon icon, const QString& text, QWidget* parent)
    : QWidget(parent), m_tint(tint), m_text(text) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    row->addWidget(new IconLabel(icon, 18, tint, this), 0, Qt::AlignTop);
    QLabel* label = TextStyle{12, 400, Palette::textSecondary}.makeLabel(text, this);
    label->setWordWrap(true);
    row->addWidget(label, 1);
}

void HintBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Palette::withOpacity(m_tint, 0.30), 1));
    painter.setBrush(Palette::withOpacity(m_tint, 0.08));
    // Half a unit inwards on each side keeps the border, 1 wide, from being cut off at the
    // widget's edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}
