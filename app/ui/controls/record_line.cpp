#include "ui/controls/record_line.h"

#include <QHBoxLayout>
#include <QLabel>

#include "ui/controls/text_button.h"
#include "ui/look/palette.h"
#include "ui/look/text_style.h"

RecordLine::RecordLine(std::function<void()> openFolder, QWidget* parent)
    : QWidget(parent), m_text(QStringLiteral("Saved to the provisioning record")) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 0);
    row->setSpacing(8);
    row->addWidget(TextStyle{13, 400, Palette::textMuted}.makeLabel(m_text, this));
    m_open = new TextButton(Icon::folder, QStringLiteral("Open folder"), this);
    connect(m_open, &QAbstractButton::clicked, this, std::move(openFolder));
    row->addWidget(m_open);
    row->addStretch();
}

QString RecordLine::text() const { return m_text; }
