/*
 * Stacks the header, a scrolling body and the bar that setActionBar appends in one column without
 * margins. Content put into the inner layout can outgrow the window while header and bar stay in
 * place.
 */
#include "ui/wizard_page.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/bottom_action_bar.h"
#include "ui/palette.h"
#include "ui/wizard_header.h"

WizardPage::WizardPage(const QString& subtitle, QWidget* parent) : QWidget(parent) {
    m_frame = new QVBoxLayout(this);
    m_frame->setContentsMargins(0, 0, 0, 0);
    m_frame->setSpacing(0);
    m_frame->addWidget(new WizardHeader(subtitle, this));

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    m_body = new QVBoxLayout(content);
    m_body->setContentsMargins(24, 24, 24, 24);
    m_body->setSpacing(0);
    m_body->setAlignment(Qt::AlignTop);
    // The content must have its layout before this call, which also hands its ownership to the
    // scroll area.
    scroll->setWidget(content);
    // The body shows the page background through it.
    scroll->viewport()->setAutoFillBackground(false);
    // The stretch of 1 gives the body the spare height, so a bar added later ends up at the bottom
    // edge.
    m_frame->addWidget(scroll, 1);
}

void WizardPage::setActionBar(BottomActionBar* bar) { m_frame->addWidget(bar); }

void WizardPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgb(Palette::background));
}
