/*
 * Shows a message for a fixed time, using one single-shot timer that hides the widget when it
 * fires.
 */
#include "ui/controls/snack_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "ui/look/palette.h"
#include "ui/look/text_style.h"

SnackBar::SnackBar(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    m_text = TextStyle::body.withColour(Palette::surface).makeLabel(QString(), this);
    row->addWidget(m_text);
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &QWidget::hide);
    // An explicit hide keeps the bar from appearing along with its parent.
    hide();
}

void SnackBar::showMessage(const QString& message) {
    m_text->setText(message);
    setAccessibleName(message);
    show();
    // Puts the bar above sibling widgets that would otherwise cover it.
    raise();
    // Starting a running timer restarts it: a message arriving after 1500 ms still gets the full
    // 2000.
    m_timer.start(shownFor);
}

// The label keeps its old text after hiding, so visibility decides.
QString SnackBar::message() const { return isVisible() ? m_text->text() : QString(); }

std::chrono::milliseconds SnackBar::remaining() const {
    return m_timer.isActive() ? m_timer.remainingTimeAsDuration() : std::chrono::milliseconds(0);
}

void SnackBar::paintEvent(QPaintEvent*) {
    // The toolkit's snack bar: the main text colour at 80 % over the surface.
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgb(Palette::surface));
    painter.fillRect(rect(), Palette::withOpacity(Palette::textPrimary, 0.80));
}
