/*
 * Paints a button by hand in three layers: a tint while it is active, then the glyph, then the
 * label. sizeHint() and paintEvent() work from the same spacing constants, so a change to the
 * layout has to suit both. Icon, text and accessible name change together in setLabel(), which the
 * constructor uses too.
 */
#include "ui/controls/text_button.h"

#include <QPainter>

#include "ui/look/icon_font.h"
#include "ui/look/palette.h"
#include "ui/look/text_style.h"

namespace {

constexpr int glyphSize = 16;
constexpr int gap = 6;
constexpr int inset = 4;
const TextStyle buttonStyle{13, 500, Palette::textSecondary};

}  // namespace

TextButton::TextButton(Icon icon, const QString& label, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon) {
    setLabel(icon, label);
    setFont(buttonStyle.font());
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);  // repaints as the pointer comes and goes
    setFocusPolicy(Qt::StrongFocus);
}

void TextButton::setLabel(Icon icon, const QString& label) {
    m_icon = icon;
    setText(label);
    setAccessibleName(label);
    // The width in sizeHint() follows the text, so the layout has to ask for it again after a
    // change.
    updateGeometry();
    update();
}

QSize TextButton::sizeHint() const {
    // A label 60 wide gives 4 + 16 + 6 + 60 + 4 = 90.
    return {inset + glyphSize + gap + fontMetrics().horizontalAdvance(text()) + inset,
            std::max(glyphSize, fontMetrics().height()) + 8};
}

void TextButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // StrongFocus includes focus by click, so the tint stays after a click until the focus moves
    // elsewhere.
    if (isDown() || underMouse() || hasFocus()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::withOpacity(Palette::textSecondary, isDown() ? 0.10 : 0.08));
        painter.drawRoundedRect(rect(), 6, 6);
    }
    const QColor colour = QColor::fromRgb(Palette::textSecondary);
    IconFont::paint(painter, m_icon, QRectF(inset, 0, glyphSize, height()), glyphSize, colour);
    painter.setPen(colour);
    // The text starts at 4 + 16 + 6 = 26, just past the glyph and its gap.
    painter.drawText(rect().adjusted(inset + glyphSize + gap, 0, 0, 0),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
}
