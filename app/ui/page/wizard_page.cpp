#include "ui/page/wizard_page.h"

#include <QCoreApplication>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/controls/snack_bar.h"
#include "ui/look/palette.h"
#include "ui/page/bottom_action_bar.h"
#include "ui/page/wizard_header.h"

WizardPage::WizardPage(const QString& subtitle, QWidget* parent) : QWidget(parent) {
    m_frame = new QVBoxLayout(this);
    m_frame->setContentsMargins(0, 0, 0, 0);
    m_frame->setSpacing(0);
    m_frame->addWidget(new WizardHeader(subtitle, this));

    auto* scroll = m_scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    m_body = new QVBoxLayout(content);
    m_body->setContentsMargins(24, 24, 24, 24);
    m_body->setSpacing(0);
    m_body->setAlignment(Qt::AlignTop);
    scroll->setWidget(content);
    // The body shows the page background through it.
    scroll->viewport()->setAutoFillBackground(false);
    m_frame->addWidget(scroll, 1);
    m_snackBar = new SnackBar(this);
}

void WizardPage::setActionBar(BottomActionBar* bar) {
    m_actionBar = bar;
    m_frame->addWidget(bar);
}

void WizardPage::showSnackBar(const QString& message) {
    m_snackBar->showMessage(message);
    placeSnackBar();
}

void WizardPage::bringIntoView(QWidget* item) {
    QTimer::singleShot(0, item, [this, item] {
        // Widgets inside the item lay themselves out on their own pending requests; until they
        // have, the item and the body still have their old heights.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        m_scroll->widget()->layout()->activate();
        m_scroll->ensureWidgetVisible(item, 0, 0);
    });
}

void WizardPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeSnackBar();
}

void WizardPage::placeSnackBar() {
    // The layout may not have placed the bar yet; its height is known from its hint.
    const int barHeight = m_actionBar ? m_actionBar->sizeHint().height() : 0;
    const int height = m_snackBar->sizeHint().height();
    m_snackBar->setGeometry(0, this->height() - barHeight - height, width(), height);
}

void WizardPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgb(Palette::background));
}
