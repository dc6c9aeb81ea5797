/*
 * Sets an icon beside a wrapping text, with fill and edge both derived from one tint at 8 % and 30
 * % opacity.
 */
#include "ui/controls/hint_box.h"

#include <QHBoxLayout>
#include <QLabel>

#include "ui/controls/icon_label.h"
#include "ui/look/palette.h"
#include "ui/look/text_style.h"

HintBox::HintBox(QRgb tint, Icon icon, const QString& text, QWidget* parent)
    : RoundedBox(Palette::withOpacity(tint, 0.08), 8, Palette::withOpacity(tint, 0.30), parent),
      m_text(text) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    // Top alignment keeps the icon by the first line when the text wraps.
    row->addWidget(new IconLabel(icon, 18, tint, this), 0, Qt::AlignTop);
    QLabel* label = TextStyle{12, 400, Palette::textSecondary}.makeLabel(text, this);
    label->setWordWrap(true);
    row->addWidget(label, 1);
}
