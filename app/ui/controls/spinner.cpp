/*
 * Paints an arc whose start angle comes from a looping animation. Each animation step requests a
 * repaint, and the show and hide events start and stop the loop.
 */
#include "ui/controls/spinner.h"

#include <QPainter>

#include "ui/look/palette.h"

namespace {
constexpr int turnMilliseconds = 1000;
constexpr int arcDegrees = 270;
}  // namespace

Spinner::Spinner(int size, int strokeWidth, QWidget* parent)
    : QWidget(parent), m_size(size), m_strokeWidth(strokeWidth) {
    setFixedSize(size, size);
    setAccessibleName(QStringLiteral("Loading"));
    m_rotation.setStartValue(0);
    m_rotation.setEndValue(360);
    m_rotation.setDuration(turnMilliseconds);
    m_rotation.setLoopCount(-1);
    connect(&m_rotation, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void Spinner::showEvent(QShowEvent*) { m_rotation.start(); }

void Spinner::hideEvent(QHideEvent*) { m_rotation.stop(); }

void Spinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor::fromRgb(Palette::brand), m_strokeWidth);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // The pen is centred on the circle, so half its width is kept free: a stroke of 4 needs an
    // inset of 2.
    const qreal inset = m_strokeWidth / 2.0;
    const QRectF circle = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // Qt counts angles counter-clockwise in 1/16 degree; a negative start turns clockwise.
    const int start = -m_rotation.currentValue().toInt();
    // At an animation value of 90 the arc starts at -1440, the six o'clock position, and spans
    // 4320, leaving a quarter of the circle open.
    painter.drawArc(circle, start * 16, arcDegrees * 16);
}
