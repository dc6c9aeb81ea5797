/*
 * Defines the shared text styles and turns a style into a font or a finished label. The family is
 * looked up each time font() runs, so fonts have to be loaded before labels are made; a label
 * keeps the font it was given.
 */
#include "ui/look/text_style.h"

#include <QLabel>

#include "ui/look/app_fonts.h"
#include "ui/look/palette.h"

const TextStyle TextStyle::headline{32, 600, Palette::textPrimary};
const TextStyle TextStyle::title{20, 600, Palette::textPrimary};
const TextStyle TextStyle::titleSmall{16, 600, Palette::textPrimary};
const TextStyle TextStyle::body{14, 400, Palette::textPrimary};
const TextStyle TextStyle::label{14, 500, Palette::textPrimary};
const TextStyle TextStyle::bodySmall{12, 400, Palette::textSecondary};
const TextStyle TextStyle::caption{11, 400, Palette::textMuted};

QFont TextStyle::font() const {
    QFont font(AppFonts::family());
    font.setPixelSize(size);
    font.setWeight(QFont::Weight(weight));
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

void TextStyle::applyTo(QLabel* label) const {
    label->setFont(font());
    // Changes a copy of the label's palette, so its other colours stay as they were.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgb(colour));
    palette.setColor(QPalette::Text, QColor::fromRgb(colour));
    label->setPalette(palette);
}

QLabel* TextStyle::makeLabel(const QString& text, QWidget* parent) const {
    auto* label = new QLabel(text, parent);
    // Plain text shows characters such as < as they are, where QLabel would otherwise guess at
    // rich text.
    label->setTextFormat(Qt::PlainText);
    applyTo(label);
    return label;
}
