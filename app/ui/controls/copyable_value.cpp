/*
 * Shows a caption over a box that holds a value and a button for copying it. The constructor
 * builds the layout and connects the button to copy(), which puts m_value on the clipboard and
 * then emits copied() with the message given at construction. The label only displays the value,
 * so a partial mouse selection does not change what the button copies.
 */
#include "ui/controls/copyable_value.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QtMath>

#include "ui/controls/icon_button.h"
#include "ui/controls/rounded_box.h"
#include "ui/look/app_fonts.h"
#include "ui/look/palette.h"
#include "ui/look/text_style.h"

namespace {

constexpr int valueSize = 18;

}  // namespace

CopyableValue::CopyableValue(const QString& label, const QString& value, const QString& buttonHint,
                             const QString& message, QWidget* parent)
    : QWidget(parent), m_value(value), m_message(message) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_label = TextStyle{12, 600, Palette::textSecondary}.makeLabel(label, this);
    column->addWidget(m_label);

    // The white box around the value and its copy button.
    auto* box = new RoundedBox(QColor::fromRgb(Palette::surface), 8,
                               QColor::fromRgb(Palette::border), this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    m_valueLabel = new QLabel(value, box);
    // Without this QLabel guesses the format, and a value that looks like markup would be rendered
    // as rich text.
    m_valueLabel->setTextFormat(Qt::PlainText);
    TextStyle{valueSize, 700, Palette::textPrimary}.applyTo(m_valueLabel);
    // Comes after applyTo(), so the monospace face is the font set last.
    m_valueLabel->setFont(AppFonts::monospace(valueSize, 700));
    // 18 * 1.2 is 21.6, which rounds up to 22.
    m_valueLabel->setMinimumHeight(qCeil(valueSize * 1.2));
    m_valueLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_valueLabel->setCursor(Qt::IBeamCursor);
    m_valueLabel->setAccessibleName(value);
    m_valueLabel->setAccessibleDescription(label);
    row->addWidget(m_valueLabel, 1);
    m_copy = new IconButton(Icon::copy, 20, Palette::textSecondary, buttonHint, box);
    connect(m_copy, &QAbstractButton::clicked, this, &CopyableValue::copy);
    row->addWidget(m_copy, 0, Qt::AlignVCenter);
    column->addWidget(box);
}

QString CopyableValue::label() const { return m_label->text(); }

void CopyableValue::copy() {
    // Set before the signal, so a receiver of copied() already finds the value there.
    QGuiApplication::clipboard()->setText(m_value);
    emit copied(m_message);
}
