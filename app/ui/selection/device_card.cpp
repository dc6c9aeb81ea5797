/*
 * Shows one device as a card that can be chosen by mouse or keyboard. StatusLook decides from the
 * device's status whether the card reacts and whether it carries a mark. Releasing the left button
 * or pressing an activating key leads to click(), which only calls the callback; the card doesn't
 * select itself, and its look changes when setSelected() is called. That call starts an animation
 * whose value, read through selectedness(), gives both the width and the colour of the border.
 */
#include "ui/selection/device_card.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/controls/elided_label.h"
#include "ui/controls/icon_tile.h"
#include "ui/look/icon_font.h"
#include "ui/look/palette.h"
#include "ui/selection/status_badge.h"
#include "ui/selection/status_look.h"

namespace {

constexpr int cornerRadius = 10;
constexpr int markSize = 24;

// Blends each channel linearly: share 0 gives from, 1 gives to, and a channel going from 200 to
// 100 stands at 175 for a share of 0.25. The result is opaque.
QColor mix(QRgb from, QRgb to, qreal share) {
    const QColor a = QColor::fromRgb(from);
    const QColor b = QColor::fromRgb(to);
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * share,
                            a.greenF() + (b.greenF() - a.greenF()) * share,
                            a.blueF() + (b.blueF() - a.blueF()) * share);
}

IconTile* connectionTile(const Device& device, QWidget* parent) {
    if (device.isWifi()) {
        return new IconTile(
            {Palette::withOpacity(Palette::info, 0.10), 8, Icon::wireless, 20, Palette::info, 10},
            parent);
    }
    return new IconTile(
        {QColor::fromRgb(Palette::brandSoft), 8, Icon::phone, 20, Palette::brand, 10}, parent);
}

// The round mark of a ready device: filled with a check when its card is the selected one.
class SelectionMark : public QWidget {
public:
    // The mark keeps a reference, not a copy; it is created as a child of that same card and goes
    // with it.
    SelectionMark(const DeviceCard& card, QWidget* parent) : QWidget(parent), m_card(card) {
        setFixedSize(markSize, markSize);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);  // the 2-unit ring inside
        // Read at each painting, so the mark has no state to keep in step with the card.
        const bool selected = m_card.isSelected();
        painter.setPen(QPen(QColor::fromRgb(selected ? Palette::brand : Palette::borderStrong), 2));
        painter.setBrush(selected ? QColor::fromRgb(Palette::brand) : QColor(Qt::transparent));
        painter.drawEllipse(circle);
        if (selected) IconFont::paint(painter, Icon::check, rect(), 14, Qt::white);
    }

private:
    const DeviceCard& m_card;
};

}  // namespace

DeviceCard::DeviceCard(Device device, bool selected, ClickAction onClick, QWidget* parent)
    : QWidget(parent),
      m_device(std::move(device)),
      m_selected(selected),
      m_onClick(std::move(onClick)) {
    // From here on only m_device may be used: the parameter has been moved from.
    const StatusLook look = StatusLook::of(m_device.status);
    setAccessibleName(m_device.serial + QStringLiteral(", ") + look.label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Other cards get neither the hand cursor nor a place in the tab order.
    if (look.clickable) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(0);
    row->addWidget(connectionTile(m_device, this));
    row->addSpacing(12);

    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    lines->addWidget(new ElidedLabel(m_device.serial, {14, 500, Palette::textPrimary}, this));
    auto* detail = new QHBoxLayout;
    detail->setSpacing(8);
    detail->addWidget(new ElidedLabel(m_device.serial, {12, 400, Palette::textSecondary}, this));
    detail->addWidget(new StatusBadge(m_device.status, this));
    detail->addStretch(1);
    lines->addLayout(detail);
    row->addLayout(lines, 1);
    row->addSpacing(8);
    if (look.showsMark) {
        row->addWidget(new SelectionMark(*this, this));
    } else {
        // Keeps the mark's width free, so the text column is equally wide in cards with and
        // without a mark.
        row->addSpacing(markSize);
    }

    // The animation isn't started here, so a card created as selected has its full border at once.
    m_border.setDuration(borderMilliseconds);
    m_border.setStartValue(0.0);
    m_border.setEndValue(1.0);
    connect(&m_border, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void DeviceCard::setSelected(bool selected) {
    // A repeated value must not restart the animation.
    if (selected == m_selected) return;
    m_selected = selected;
    // Once stopped, the animation starts from the end that fits its direction: 0.0 going forward,
    // 1.0 going backward.
    m_border.stop();
    m_border.setDirection(selected ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
    m_border.start();
    update();
    for (QWidget* child : findChildren<QWidget*>()) child->update();
}

qreal DeviceCard::selectedness() const {
    // The animation's value counts only while it runs; at rest m_selected alone decides, giving
    // exactly 0 or 1.
    if (isAnimating()) return m_border.currentValue().toReal();
    return m_selected ? 1.0 : 0.0;
}

// Runs from 1.0 unselected to 2.0 selected; halfway through the animation it is 1.5.
qreal DeviceCard::borderWidth() const { return 1.0 + selectedness(); }

QColor DeviceCard::borderColour() const {
    return mix(Palette::border, Palette::brand, selectedness());
}

bool DeviceCard::isClickable() const { return StatusLook::of(m_device.status).clickable; }

void DeviceCard::click() {
    // Mouse releases arrive here for every card, so the status is checked at this point. An empty
    // callback is allowed and does nothing.
    if (isClickable() && m_onClick) m_onClick(m_device);
}

void DeviceCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal width = borderWidth();
    // The stroke is centred on its path, so half the width is taken off each side: 0.5 at width 1,
    // 1 at width 2. The border thus grows inwards and isn't clipped.
    const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
    painter.setPen(QPen(borderColour(), width));
    painter.setBrush(QColor::fromRgb(Palette::surface));
    painter.drawRoundedRect(box, cornerRadius, cornerRadius);
}

void DeviceCard::mousePressEvent(QMouseEvent* event) {
    // Accepting the press makes the release come here.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void DeviceCard::mouseReleaseEvent(QMouseEvent* event) {
    // The release must fall inside the card, so pressing and then dragging off it cancels the
    // click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        click();
    }
}

void DeviceCard::keyPressEvent(QKeyEvent* event) {
    const bool activates = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
                           event->key() == Qt::Key_Enter;
    if (activates && isClickable()) return click();
    // Other keys, and activating keys on a card that can't be clicked, take the default way and
    // can reach the parent.
    QWidget::keyPressEvent(event);
}
