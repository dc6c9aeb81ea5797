/*
 * Shows an error text in full, or folded to its first line with a button that toggles between the
 * two. The constructor creates the button only when folding would hide something, and m_expand
 * being null marks a box that cannot fold.
 */
#include "ui/controls/error_text_box.h"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/controls/text_button.h"
#include "ui/look/app_fonts.h"
#include "ui/look/palette.h"
#include "ui/look/text_style.h"

namespace {

// Cuts at the first line feed and drops a carriage return before it: "a\r\nb" gives "a".
QString firstLineOf(const QString& text) {
    QString line = text.section(u'\n', 0, 0);
    if (line.endsWith(u'\r')) line.chop(1);
    return line;
}

}  // namespace

ErrorTextBox::ErrorTextBox(const QString& text, bool collapsible, QWidget* parent)
    : RoundedBox(QColor::fromRgb(Palette::surface), 8, std::nullopt, parent),
      m_text(text),
      m_firstLine(firstLineOf(text)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(6);
    m_label = TextStyle{12, 400, Palette::textSecondary}.makeLabel(text, this);
    m_label->setFont(AppFonts::monospace(12, 400));
    m_label->setWordWrap(true);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_label->setCursor(Qt::IBeamCursor);
    // Read out whole, however much of it shows.
    m_label->setAccessibleName(text);
    column->addWidget(m_label);
    // A one-line text equals its first line and gets no button.
    if (collapsible && m_firstLine != text) {
        m_expand = new TextButton(Icon::chevronDown, QString(), this);
        connect(m_expand, &QAbstractButton::clicked, this, [this] { setCollapsed(!m_collapsed); });
        column->addWidget(m_expand, 0, Qt::AlignLeft);
        setCollapsed(true);
    }
}

void ErrorTextBox::setCollapsed(bool collapsed) {
    // Without a button there would be no way back, so the call is ignored and m_collapsed stays
    // false.
    if (!m_expand) return;
    m_collapsed = collapsed;
    m_label->setText(collapsed ? m_firstLine : m_text);
    m_expand->setLabel(collapsed ? Icon::chevronDown : Icon::chevronUp,
                       collapsed ? QStringLiteral("Show more") : QStringLiteral("Show less"));
}
