/*
 * Stacks an icon tile, a title and a wrapping message in a centred column and paints a rounded
 * frame behind them. The tile's look is used up in the constructor, while fill and border are read
 * from m_look at each paint.
 */
#include "ui/notice_box.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/palette.h"
#include "ui/text_style.h"

NoticeBox::NoticeBox(Look look, const QString& title, const QString& message, QWidget* parent)
    : QWidget(parent), m_look(look) {
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(16, 32, 16, 32);
    m_column->setSpacing(0);
    m_tile = new IconTile(look.tile, this);
    m_column->addWidget(m_tile, 0, Qt::AlignHCenter);
    m_column->addSpacing(16);
    m_title = TextStyle::titleSmall.makeLabel(title, this);
    m_column->addWidget(m_title, 0, Qt::AlignHCenter);
    m_column->addSpacing(8);
    m_message = TextStyle{13, 400, Palette::textSecondary}.makeLabel(message, this);
    m_message->setAlignment(Qt::AlignHCenter);
    m_message->setWordWrap(true);
    m_column->addWidget(m_message);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// The label holds the text; there is no second copy to keep in step.
QString NoticeBox::title() const { return m_title->text(); }

QString NoticeBox::message() const { return m_message->text(); }

void NoticeBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_look.border, 1));
    painter.setBrush(m_look.fill);
    // A pen of width 1 is centred on the outline. At a width of 100 the outline runs from 0.5 to
    // 99.5, so the stroke covers 0 to 100 and is not clipped.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}
