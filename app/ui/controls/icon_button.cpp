/*
 * Paints an icon over an optional round tint. The tint is not stored: each repaint picks it from
 * the button's current press, focus and hover state.
 */
#include "ui/controls/icon_button.h"

#include <QPainter>

#include "ui/look/icon_font.h"
#include "ui/look/palette.h"

namespace {
constexpr int padding = 8;
constexpr qreal hoverOpacity = 0.08;
constexpr qreal pressOpacity = 0.10;
}  // namespace

IconButton::IconButton(Icon icon, int iconSize, QRgb colour, const QString& hint, QWidget* parent)
    : QAbstractButton(parent),
      m_icon(icon),
      m_iconSize(iconSize),
      m_colour(QColor::fromRgb(colour)) {
    setToolTip(hint);
    setAccessibleName(hint);
    // Focus from the keyboard only, so the focus tint never lingers after a click.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);  // repaints as the pointer comes and goes
    setCursor(Qt::PointingHandCursor);
    // The size hint reads m_iconSize, which the initialiser list has already set.
    setFixedSize(sizeHint());
}

// Padding counts on both sides: a 20-unit icon gives a button 36 units square.
QSize IconButton::sizeHint() const { return {m_iconSize + 2 * padding, m_iconSize + 2 * padding}; }

void IconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Press and focus win over hover; the opacities do not add up, so a focused button under the
    // pointer gets 0.10.
    const qreal overlay = isDown() || hasFocus() ? pressOpacity : underMouse() ? hoverOpacity : 0;
    if (overlay > 0) {
        QColor tint = m_colour;
        tint.setAlphaF(float(overlay));
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawEllipse(QRectF(rect()));
    }
    IconFont::paint(painter, m_icon, rect(), m_iconSize, m_colour);
}
