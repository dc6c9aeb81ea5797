/*
 * Puts a frameless Refresh button at the left of a row and a device count at the right. A click
 * runs the callback given to the constructor; the count is independent of it and changes only
 * through setCount(). The button paints itself, so its size hint and its painting must use the
 * same measures.
 */
#include "ui/refresh_row.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "ui/icon_font.h"
#include "ui/palette.h"
#include "ui/text_style.h"

namespace {

constexpr int glyphSize = 16;
constexpr int gap = 6;
const TextStyle buttonStyle{13, 500, Palette::textSecondary};

// A text button without a frame: the refresh icon and its label in textSecondary.
class TextButton : public QAbstractButton {
public:
    TextButton(const QString& label, QWidget* parent) : QAbstractButton(parent) {
        setText(label);
        setAccessibleName(label);
        setFont(buttonStyle.font());
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

    QSize sizeHint() const override {
        // Left margin, icon, gap, text and right margin: a text 50 wide gives 4 + 16 + 6 + 50 + 4
        // = 80. A change here must be repeated in the offsets of paintEvent().
        return {4 + glyphSize + gap + fontMetrics().horizontalAdvance(text()) + 4,
                std::max(glyphSize, fontMetrics().height()) + 8};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Hover and keyboard focus share one highlight; pressing makes it slightly stronger.
        if (isDown() || underMouse() || hasFocus()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Palette::withOpacity(Palette::textSecondary, isDown() ? 0.10 : 0.08));
            painter.drawRoundedRect(rect(), 6, 6);
        }
        const QColor colour = QColor::fromRgb(Palette::textSecondary);
        IconFont::paint(painter, Icon::refresh, QRectF(4, 0, glyphSize, height()), glyphSize, colour);
        painter.setPen(colour);
        painter.drawText(rect().adjusted(4 + glyphSize + gap, 0, 0, 0),
                         Qt::AlignLeft | Qt::AlignVCenter, text());
    }

    // paintEvent() reads underMouse(), so the highlight needs a repaint when the pointer comes or
    // goes.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
};

}  // namespace

RefreshRow::RefreshRow(std::function<void()> refresh, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_refresh = new TextButton(QStringLiteral("Refresh"), this);
    // The callback must not be empty, as calling an empty std::function throws.
    connect(m_refresh, &QAbstractButton::clicked, this, std::move(refresh));
    row->addWidget(m_refresh);
    row->addStretch();
    m_count = TextStyle{13, 400, Palette::textMuted}.makeLabel(QString(), this);
    row->addWidget(m_count);
    setCount(0);
}

// Only 1 takes the singular: 0 gives "0 devices found", 1 gives "1 device found".
void RefreshRow::setCount(int devices) {
    m_count->setText(QString::number(devices) + QStringLiteral(" device") +
                     (devices == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" found"));
}

QString RefreshRow::countText() const { return m_count->text(); }
