/*
 * Paints a round icon button whose only text is its hint, used as both tooltip and accessible
 * name. Enter and leave events keep m_hovered current and ask for a repaint; paintEvent() then
 * picks one tint from the button's state and draws the icon over it.
 */
#include "ui/icon_button.h"

#include <QPainter>

#include "ui/icon_font.h"
#include "ui/palette.h"

namespace {
constexpr int padding = 8;
constexpr qreal hoverOpacity = 0.08;
constexpr qreal pressOpacity = 0.10;
}  // namespace

IconButton::IconButton(Icon icon, int iconSize, QRgb colour, const QString& hint, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_iconSize(iconSize), m_colour(QColor::fromRgb(colour)) {
    setToolTip(hint);
    setAccessibleName(hint);
    // Focus from the keyboard only, so the focus tint never lingers after a click.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    // The size depends on m_iconSize, which the initialiser list has already set. An icon of 20
    // gives 20 + 2 * 8 = 36 each way.
    setFixedSize(sizeHint());
}

QSize IconButton::sizeHint() const { return {m_iconSize + 2 * padding, m_iconSize + 2 * padding}; }

void IconButton::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void IconButton::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void IconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Pressed or focused wins over hovered, so a focused button shows no further change under the
    // pointer.
    const qreal overlay = isDown() || hasFocus() ? pressOpacity : m_hovered ? hoverOpacity : 0;
    if (overlay > 0) {
        // The alpha goes on a copy, as the icon below still needs the opaque colour.
        QColor tint = m_colour;
        tint.setAlphaF(float(overlay));
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawEllipse(QRectF(rect()));
    }
    IconFont::paint(painter, m_icon, rect(), m_iconSize, m_colour);
}
