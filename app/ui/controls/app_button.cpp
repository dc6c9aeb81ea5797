/*
 * Paints a button in three variants whose look follows from a few flags: enabled, pressed, hovered
 * and focused by keyboard. The small const methods turn these into colours, overlay and shadow,
 * and paintEvent() combines them. Event handlers and setAction() change a flag and then call
 * refreshLook(), which updates the shadow and asks for a repaint. Whether the button is enabled
 * follows from having an action, so callers switch it on and off through setAction().
 */
#include "ui/controls/app_button.h"

#include <QFocusEvent>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>

#include "ui/look/icon_font.h"
#include "ui/look/palette.h"
#include "ui/look/text_style.h"

namespace {
// Opacities of the content colour when it is laid over the fill, not of the button itself.
constexpr qreal hoverOpacity = 0.08;
constexpr qreal pressOpacity = 0.10;
}  // namespace

AppButton::AppButton(const QString& label, AppButtonVariant variant, QWidget* parent)
    : QAbstractButton(parent), m_variant(variant) {
    setText(label);
    setAccessibleName(label);
    setFont(TextStyle::label.font());
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // A copy: the action may give the button another one while it runs.
        if (const Action action = m_action) action();
    });
    // isDown() feeds both the overlay and the shadow. The base class would repaint on its own, but
    // the shadow is changed only in refreshLook().
    connect(this, &QAbstractButton::pressed, this, &AppButton::refreshLook);
    connect(this, &QAbstractButton::released, this, &AppButton::refreshLook);
    // A new button is disabled until it is given an action.
    setAction(nullptr);
}

void AppButton::setLabel(const QString& label) {
    setText(label);
    setAccessibleName(label);
    // The size policy is fixed, so the layout takes the width from sizeHint() and must be told
    // that the content has changed.
    updateGeometry();
    update();
}

void AppButton::setLeadingIcon(std::optional<Icon> icon) {
    m_leadingIcon = icon;
    updateGeometry();
    update();
}

void AppButton::setTrailingIcon(std::optional<Icon> icon) {
    m_trailingIcon = icon;
    updateGeometry();
    update();
}

void AppButton::setAction(Action action) {
    m_action = std::move(action);
    // An empty function and nullptr both convert to false and disable the button.
    setEnabled(bool(m_action));
    refreshLook();
}

QColor AppButton::fillColour() const {
    if (m_variant != AppButtonVariant::primary) return Qt::transparent;
    return QColor::fromRgb(isEnabled() ? Palette::brand : Palette::border);
}

QColor AppButton::contentColour() const {
    if (!isEnabled()) return QColor::fromRgb(Palette::textMuted);
    return QColor::fromRgb(m_variant == AppButtonVariant::primary ? Palette::onBrand
                                                                  : Palette::textSecondary);
}

std::optional<QColor> AppButton::borderColour() const {
    if (m_variant != AppButtonVariant::secondary) return std::nullopt;
    return QColor::fromRgb(isEnabled() ? Palette::borderStrong : Palette::border);
}

QMargins AppButton::padding() const {
    const int horizontal = m_variant == AppButtonVariant::plain ? 16 : 20;
    return {horizontal, 12, horizontal, 12};
}

int AppButton::cornerRadius() const { return m_variant == AppButtonVariant::plain ? 4 : 8; }

qreal AppButton::overlayOpacity() const {
    // The order sets the priority: disabled shows no overlay at all, and pressed or keyboard focus
    // wins over hover.
    if (!isEnabled()) return 0;
    if (isDown() || m_keyboardFocus) return pressOpacity;
    return m_hovered ? hoverOpacity : 0;
}

int AppButton::shadowDepth() const {
    // Only an enabled primary button casts a shadow; a press raises the depth from 2 to 6, whether
    // or not the pointer hovers.
    if (m_variant != AppButtonVariant::primary || !isEnabled()) return 0;
    if (isDown()) return 6;
    return m_hovered || m_keyboardFocus ? 2 : 0;
}

QSize AppButton::contentSize() const {
    const QFontMetrics metrics(font());
    int width = metrics.horizontalAdvance(text());
    // Each icon brings one gap with it, between itself and the label. These sums must match the
    // steps in contentLayout(), or the content is no longer centred.
    if (m_leadingIcon) width += iconSize + iconGap;
    if (m_trailingIcon) width += iconGap + iconSize;
    const bool hasIcon = m_leadingIcon || m_trailingIcon;
    return {width, std::max(metrics.height(), hasIcon ? iconSize : 0)};
}

QSize AppButton::sizeHint() const {
    const QMargins margins = padding();
    // The padding counts on both sides: a plain button is 32 wider than its content, the others
    // 40, and all are 24 taller.
    return contentSize().grownBy(margins);
}

AppButton::ContentLayout AppButton::contentLayout() const {
    const QSize content = contentSize();
    // Centres icons and label as one block: in a button 200 wide, content of 120 starts at 40.
    // From there `x` moves right past each part.
    int x = (width() - content.width()) / 2;
    const int centreY = height() / 2;
    const auto iconAt = [&](int left) {
        return QRect(left, centreY - iconSize / 2, iconSize, iconSize);
    };
    ContentLayout layout;
    if (m_leadingIcon) {
        layout.leadingIcon = iconAt(x);
        x += iconSize + iconGap;
    }
    const QFontMetrics metrics(font());
    layout.label = QRect(x, centreY - metrics.height() / 2, metrics.horizontalAdvance(text()),
                         metrics.height());
    x += layout.label.width();
    if (m_trailingIcon) layout.trailingIcon = iconAt(x + iconGap);
    return layout;
}

void AppButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moved in by half a pixel so that the border pen, 1 wide, falls on whole pixels: its left
    // edge runs at 0.5 and covers 0 to 1. Without this the line would be smeared over two pixels
    // and cut off at the widget's edge.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, cornerRadius(), cornerRadius());

    painter.fillPath(shape, fillColour());
    const QColor content = contentColour();
    if (overlayOpacity() > 0) {
        // Tinting with the content colour lets one rule serve all variants, including those with a
        // transparent fill.
        QColor tint = content;
        tint.setAlphaF(float(overlayOpacity()));
        painter.fillPath(shape, tint);
    }
    if (const auto border = borderColour()) {
        painter.setPen(QPen(*border, 1));
        painter.drawPath(shape);
    }

    const ContentLayout layout = contentLayout();
    // contentLayout() sets an icon's rectangle exactly when that icon is set, so testing the
    // rectangle also covers reading the icon.
    if (layout.leadingIcon)
        IconFont::paint(painter, *m_leadingIcon, *layout.leadingIcon, iconSize, content);
    // The border may have left its own pen on the painter, so the text colour is set again.
    painter.setPen(content);
    painter.setFont(font());
    painter.drawText(layout.label, Qt::AlignCenter, text());
    if (layout.trailingIcon)
        IconFont::paint(painter, *m_trailingIcon, *layout.trailingIcon, iconSize, content);
}

void AppButton::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    refreshLook();
    QAbstractButton::enterEvent(event);
}

void AppButton::leaveEvent(QEvent* event) {
    m_hovered = false;
    refreshLook();
    QAbstractButton::leaveEvent(event);
}

void AppButton::focusInEvent(QFocusEvent* event) {
    // Only focus that came from the keyboard is shown; a click focuses the button as well.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason ||
                      event->reason() == Qt::BacktabFocusReason ||
                      event->reason() == Qt::ShortcutFocusReason;
    refreshLook();
    QAbstractButton::focusInEvent(event);
}

void AppButton::focusOutEvent(QFocusEvent* event) {
    m_keyboardFocus = false;
    refreshLook();
    QAbstractButton::focusOutEvent(event);
}

void AppButton::changeEvent(QEvent* event) {
    // Also catches a change that did not come through setAction(), such as a parent widget being
    // disabled.
    if (event->type() == QEvent::EnabledChange) refreshLook();
    QAbstractButton::changeEvent(event);
}

void AppButton::refreshLook() {
    const int depth = shadowDepth();
    if (depth == 0) {
        // Qt deletes the installed effect here, so no pointer to it may be kept; the branch below
        // asks graphicsEffect() for it each time.
        setGraphicsEffect(nullptr);
    } else {
        auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(graphicsEffect());
        if (!shadow) {
            // Created only when there is none; going from hovered to pressed adjusts the existing
            // effect.
            shadow = new QGraphicsDropShadowEffect(this);
            shadow->setColor(QColor(0, 0, 0, 60));
            setGraphicsEffect(shadow);
        }
        // Offset and blur grow with the depth: 2 gives an offset of 1 and a blur of 4, and 6 gives
        // 3 and 12.
        shadow->setOffset(0, depth / 2.0);
        shadow->setBlurRadius(depth * 2.0);
    }
    update();
}
