/*
 * Stacks a tile, a title and a wrapping message in one column, which stays open for a subclass to
 * extend through column().
 */
#include "ui/controls/notice_box.h"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/look/palette.h"
#include "ui/look/text_style.h"

NoticeBox::NoticeBox(Look look, const QString& title, const QString& message, QWidget* parent)
    : RoundedBox(look.fill, 12, look.border, parent) {
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(16, 32, 16, 32);
    // No automatic spacing: the gaps are the explicit 16 and 8 below, and anything appended must
    // bring its own.
    m_column->setSpacing(0);
    m_tile = new IconTile(look.tile, this);
    m_column->addWidget(m_tile, 0, Qt::AlignHCenter);
    m_column->addSpacing(16);
    m_title = TextStyle::titleSmall.makeLabel(title, this);
    m_column->addWidget(m_title, 0, Qt::AlignHCenter);
    m_column->addSpacing(8);
    m_message = TextStyle{13, 400, Palette::textSecondary}.makeLabel(message, this);
    m_message->setAlignment(Qt::AlignHCenter);
    m_message->setWordWrap(true);
    // Added without an alignment so that it gets the full column width to wrap in.
    m_column->addWidget(m_message);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString NoticeBox::title() const { return m_title->text(); }

QString NoticeBox::message() const { return m_message->text(); }
