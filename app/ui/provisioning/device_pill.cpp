/*
 * Draws a dot and the serial on a rounded background. The size hints and the painting use the same
 * constants and the same font, so a change to one must be matched in the other. A new serial makes
 * the layout measure the pill again; if the layout grants less than asked, painting shortens the
 * text.
 */
#include "ui/provisioning/device_pill.h"

#include <QPainter>

#include "ui/look/palette.h"
#include "ui/look/text_style.h"

namespace {
constexpr int horizontalPadding = 12;
constexpr int verticalPadding = 6;
constexpr int dotSize = 6;
constexpr int dotGap = 6;
constexpr int cornerRadius = 20;
const TextStyle serialStyle{12, 500, Palette::onBrandSoft};
}  // namespace

DevicePill::DevicePill(QWidget* parent) : QWidget(parent) {
    setFont(serialStyle.font());
    // Maximum lets the pill shrink below its hint but not grow past it.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void DevicePill::setSerial(const QString& serial) {
    m_serial = serial;
    setAccessibleName(serial);
    // The layout must ask for the new width, and the repaint is needed even when the width stays
    // the same.
    updateGeometry();
    update();
}

QSize DevicePill::sizeHint() const {
    const QFontMetrics metrics(font());
    // For a serial 100 wide this gives 24 + 6 + 6 + 100 = 136.
    return {horizontalPadding * 2 + dotSize + dotGap + metrics.horizontalAdvance(m_serial),
            verticalPadding * 2 + metrics.height()};
}

QSize DevicePill::minimumSizeHint() const {
    // Room for the dot and an ellipsis.
    const QFontMetrics metrics(font());
    return {horizontalPadding * 2 + dotSize + dotGap + metrics.horizontalAdvance(QChar(0x2026)),
            sizeHint().height()};
}

void DevicePill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgb(Palette::brandSoft));
    // The radius is capped at half the height: a pill 27 high gets 13.5 instead of 20, which makes
    // its ends half circles.
    const qreal radius = std::min<qreal>(cornerRadius, height() / 2.0);
    painter.drawRoundedRect(QRectF(rect()), radius, radius);

    painter.setBrush(QColor::fromRgb(Palette::brand));
    const qreal centreY = height() / 2.0;
    painter.drawEllipse(QRectF(horizontalPadding, centreY - dotSize / 2.0, dotSize, dotSize));

    const int textLeft = horizontalPadding + dotSize + dotGap;
    // At the hinted width of 136 the text starts at 24 and has 136 - 24 - 12 = 100 left, exactly
    // what the serial needs.
    const QRect textBox(textLeft, 0, width() - textLeft - horizontalPadding, height());
    painter.setFont(font());
    painter.setPen(QColor::fromRgb(Palette::onBrandSoft));
    const QString shown =
        QFontMetrics(font()).elidedText(m_serial, Qt::ElideRight, textBox.width());
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, shown);
}
