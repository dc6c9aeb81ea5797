/*
 * Paints a dot and a label side by side, taking text and colour from StatusLook. The status is
 * fixed at construction, so the size hint and the painting agree without any update.
 */
#include "ui/selection/status_badge.h"

#include <QFontMetrics>
#include <QPainter>

#include "ui/look/text_style.h"
#include "ui/selection/status_look.h"

namespace {
constexpr int dotSize = 6;
constexpr int gap = 4;

TextStyle labelStyle(DeviceStatus status) { return {11, 400, StatusLook::of(status).colour}; }
}  // namespace

StatusBadge::StatusBadge(DeviceStatus status, QWidget* parent) : QWidget(parent), m_status(status) {
    // The label is painted and not a child widget, so assistive tools get it from here.
    setAccessibleName(label());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString StatusBadge::label() const { return StatusLook::of(m_status).label; }

QColor StatusBadge::colour() const { return QColor::fromRgb(StatusLook::of(m_status).colour); }

QSize StatusBadge::sizeHint() const {
    const QFontMetrics metrics(labelStyle(m_status).font());
    // A label 50 wide and 14 high gives 60 x 14: 6 for the dot, 4 for the gap.
    return {dotSize + gap + metrics.horizontalAdvance(label()),
            std::max(dotSize, metrics.height())};
}

void StatusBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour());
    // At a height of 14 the dot starts at 4, which centres it.
    painter.drawEllipse(QRectF(0, (height() - dotSize) / 2.0, dotSize, dotSize));
    painter.setFont(labelStyle(m_status).font());
    painter.setPen(colour());
    painter.drawText(rect().adjusted(dotSize + gap, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     label());
}
