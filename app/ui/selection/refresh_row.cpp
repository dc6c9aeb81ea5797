#include "ui/selection/refresh_row.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>

#include "ui/controls/text_button.h"
#include "ui/look/palette.h"
#include "ui/look/text_style.h"

RefreshRow::RefreshRow(std::function<void()> refresh, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_refresh = new TextButton(Icon::refresh, QStringLiteral("Refresh"), this);
    connect(m_refresh, &QAbstractButton::clicked, this, std::move(refresh));
    row->addWidget(m_refresh);
    row->addStretch();
    m_count = TextStyle{13, 400, Palette::textMuted}.makeLabel(QString(), this);
    row->addWidget(m_count);
    setCount(0);
}

void RefreshRow::setCount(int devices) {
    m_count->setText(QString::number(devices) + QStringLiteral(" device") +
                     (devices == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" found"));
}

QString RefreshRow::countText() const { return m_count->text(); }
