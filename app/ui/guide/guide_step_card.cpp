/*
 * Draws a numbered card and lets it fold out its lines by mouse or keyboard. Whether there are
 * lines decides everything interactive: only then does the constructor create the chevron, the
 * hand cursor and the focus policy, and only then do the event handlers reach toggle(). toggle()
 * is the single place where m_expanded changes, and it brings the line block, chevron and
 * accessible name into line with it. The block itself comes from lineBlock(), which creates it
 * once and returns the same widget afterwards.
 */
#include "ui/guide/guide_step_card.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "ui/controls/icon_label.h"
#include "ui/look/palette.h"
#include "ui/look/text_style.h"

namespace {

constexpr int cornerRadius = 12;

// The 32 x 32 circle holding the step's number.
class NumberBadge : public QWidget {
public:
    NumberBadge(int number, QWidget* parent) : QWidget(parent), m_number(number) {
        setFixedSize(32, 32);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgb(Palette::surfaceAlt));
        painter.drawEllipse(rect());
        const TextStyle number = TextStyle::body.withWeight(600);
        painter.setFont(number.font());
        painter.setPen(QColor::fromRgb(number.colour));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
};

// Builds one bulleted row. The bullet is a label of its own, so wrapped text continues under the
// text and not under the bullet.
QWidget* lineRow(const QString& text, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const TextStyle style{13, 400, Palette::textSecondary};
    layout->addWidget(style.makeLabel(QStringLiteral("• "), row), 0, Qt::AlignTop);
    QLabel* label = style.makeLabel(text, row);
    // The name tells the text label apart from the bullet label beside it.
    label->setObjectName(QStringLiteral("guideLine"));
    label->setWordWrap(true);
    layout->addWidget(label, 1);
    return row;
}

}  // namespace

GuideStepCard::GuideStepCard(int number, const QString& title, const QString& subtitle,
                             const QStringList& lines, QWidget* parent)
    : QWidget(parent), m_title(title), m_lines(lines) {
    setAttribute(Qt::WA_Hover);  // repaints as the pointer comes and goes
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 16, 16, 16);
    header->setSpacing(12);
    header->addWidget(new NumberBadge(number, this));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(TextStyle::body.withWeight(600).makeLabel(title, this));
    texts->addWidget(TextStyle::bodySmall.makeLabel(subtitle, this));
    header->addLayout(texts, 1);
    // Without lines m_chevron stays null, which is why toggle() must not be reached for such a
    // card.
    if (hasLines()) {
        m_chevron = new IconLabel(Icon::chevronDown, 20, Palette::textMuted, this);
        header->addWidget(m_chevron);
    }
    column->addLayout(header);

    if (hasLines()) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    // The height follows the size hint, so the card takes no spare height when collapsed and grows
    // when the block is shown.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    updateAccessibleName();
}

QStringList GuideStepCard::visibleLines() const { return m_expanded ? m_lines : QStringList(); }

// The lines are built when first shown: most cards stay collapsed, and the guide is the first
// screen of every run.
QWidget* GuideStepCard::lineBlock() {
    if (m_lineBlock) return m_lineBlock;
    m_lineBlock = new QWidget(this);
    auto* lineColumn = new QVBoxLayout(m_lineBlock);
    // The left margin lines the rows up with the title: 16 of header margin + 32 of badge + 12 of
    // spacing = 60.
    lineColumn->setContentsMargins(60, 0, 16, 16 + 8);  // 8 under every line, then 16
    lineColumn->setSpacing(8);
    for (const QString& line : m_lines) lineColumn->addWidget(lineRow(line, m_lineBlock));
    m_lineBlock->setVisible(false);
    // The card's own layout is the column from the constructor, so the block lands below the
    // header.
    layout()->addWidget(m_lineBlock);
    return m_lineBlock;
}

// Needs a card with lines, since m_chevron is used unchecked; the mouse and key handlers see to
// that. The flag flips first because the steps after it read the new value.
void GuideStepCard::toggle() {
    m_expanded = !m_expanded;
    lineBlock()->setVisible(m_expanded);
    m_chevron->setIcon(m_expanded ? Icon::chevronUp : Icon::chevronDown);
    updateAccessibleName();
    update();
}

// Puts the state into the name for screen readers, as in "Enable USB Debugging, expanded". It has
// to run after each change of m_expanded.
void GuideStepCard::updateAccessibleName() {
    const QString state = m_expanded ? QStringLiteral("expanded") : QStringLiteral("collapsed");
    setAccessibleName(m_title + QStringLiteral(", ") + state);
}

void GuideStepCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // A pen 1 wide is centred on its path, so moving the path in by 0.5 keeps the whole border
    // inside the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.fillPath(shape, QColor::fromRgb(Palette::surface));
    // The ink of a click, clipped to the card's corners.
    if (hasLines() && (m_pressed || underMouse())) {
        painter.fillPath(shape,
                         Palette::withOpacity(Palette::textPrimary, m_pressed ? 0.10 : 0.04));
    }
    painter.setPen(QPen(QColor::fromRgb(Palette::border), 1));
    painter.drawPath(shape);
}

void GuideStepCard::mousePressEvent(QMouseEvent* event) {
    // A press that is not used goes to QWidget, which ignores it and so lets it travel on to the
    // parent.
    if (!hasLines() || event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    m_pressed = true;
    update();
}

void GuideStepCard::mouseReleaseEvent(QMouseEvent* event) {
    // m_pressed is set only for a card with lines, so it also stands in for the hasLines() test
    // here.
    if (!m_pressed || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    // Letting go outside the card cancels the click: the press is cleared but nothing toggles.
    if (rect().contains(event->position().toPoint())) toggle();
    update();
}

void GuideStepCard::keyPressEvent(QKeyEvent* event) {
    const bool activates = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
                           event->key() == Qt::Key_Enter;
    if (hasLines() && activates) return toggle();
    // Other keys have to reach the base class, or the parent widgets would not see them.
    QWidget::keyPressEvent(event);
}
