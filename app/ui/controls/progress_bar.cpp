/*
 * Paints a track with either a filled share or a moving segment, depending on whether m_value is
 * set. The looping animation supplies the segment's position and triggers the repaints. setValue()
 * and the show event go through updateMotion(), so it runs only for a visible bar without a value.
 */
#include "ui/controls/progress_bar.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "ui/look/palette.h"

namespace {
constexpr int sweepMilliseconds = 1400;
constexpr qreal segmentShare = 0.3;  // of the track, for the bar without a value
}  // namespace

ProgressBar::ProgressBar(int height, QWidget* parent) : QWidget(parent), m_height(height) {
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Progress"));
    m_motion.setStartValue(0.0);
    m_motion.setEndValue(1.0);
    m_motion.setDuration(sweepMilliseconds);
    m_motion.setLoopCount(-1);
    connect(&m_motion, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void ProgressBar::setValue(std::optional<qreal> value) {
    // Out-of-range input is pulled to the nearest end: 1.3 becomes 1.0.
    if (value) value = std::clamp(*value, 0.0, 1.0);
    // Two empty values compare equal, so clearing the value twice does not disturb a running
    // sweep.
    if (value == m_value) return;
    m_value = value;
    updateMotion();
    update();
}

void ProgressBar::showEvent(QShowEvent*) { updateMotion(); }

void ProgressBar::hideEvent(QHideEvent*) { m_motion.stop(); }

void ProgressBar::updateMotion() {
    // A hidden bar may lose its value too; the motion then waits for showEvent().
    if (m_value || !isVisible())
        m_motion.stop();
    else if (!isMoving())
        m_motion.start();
}

QRectF ProgressBar::barRect() const {
    const QRectF track(rect());
    if (m_value) return {track.left(), track.top(), track.width() * *m_value, track.height()};
    // The segment enters from the left edge and leaves at the right one.
    const qreal segment = track.width() * segmentShare;
    // On a track of 200 the segment is 60 wide, and its left edge runs from -60 through 70 at half
    // time to 200.
    const qreal left = -segment + (track.width() + segment) * m_motion.currentValue().toReal();
    return QRectF(left, track.top(), segment, track.height()).intersected(track);
}

void ProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal radius = m_height / 2.0;
    QPainterPath track;
    track.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(track, QColor::fromRgb(Palette::border));
    // Keeps the bar within the track's rounded ends, also when it is very short.
    painter.setClipPath(track);
    painter.setBrush(QColor::fromRgb(Palette::brand));
    painter.drawRoundedRect(barRect(), radius, radius);
}
