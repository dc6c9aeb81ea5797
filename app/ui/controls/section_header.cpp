/*
 * Puts an icon and a title in one row without outer margins.
 */
#include "ui/controls/section_header.h"

#include <QHBoxLayout>
#include <QLabel>

#include "ui/controls/icon_label.h"
#include "ui/look/palette.h"
#include "ui/look/text_style.h"

SectionHeader::SectionHeader(Icon icon, const QString& title, QWidget* parent)
    : QWidget(parent), m_title(title) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new IconLabel(icon, 18, Palette::textPrimary, this));
    row->addWidget(TextStyle::titleSmall.makeLabel(title, this));
    // Takes the spare width, so that icon and title stay together at the start of the row.
    row->addStretch();
}
