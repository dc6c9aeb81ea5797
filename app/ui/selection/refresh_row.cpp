/*
 * Lays out two text buttons and a count label in one row. The clicks go straight to the callbacks
 * given at construction, and the owner pushes new numbers in through the two setters.
 */
#include "ui/selection/refresh_row.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>

#include "ui/controls/text_button.h"
#include "ui/look/palette.h"
#include "ui/look/text_style.h"

RefreshRow::RefreshRow(std::function<void()> refresh, std::function<void()> provisionAll,
                       QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_refresh = new TextButton(Icon::refresh, QStringLiteral("Refresh"), this);
    connect(m_refresh, &QAbstractButton::clicked, this, std::move(refresh));
    row->addWidget(m_refresh);
    row->addStretch();
    m_count = TextStyle{13, 400, Palette::textMuted}.makeLabel(QString(), this);
    row->addWidget(m_count);
    m_provisionAll = new TextButton(Icon::autoProvision, QString(), this);
    connect(m_provisionAll, &QAbstractButton::clicked, this, std::move(provisionAll));
    row->addWidget(m_provisionAll);
    // Gives the label and the button their first texts and hides the button until a count of two
    // or more arrives.
    setCount(0);
    setProvisionAllCount(0);
}

void RefreshRow::setProvisionAllCount(int devices) {
    m_provisionAll->setLabel(Icon::autoProvision,
                             QStringLiteral("Provision All Connected (%1)").arg(devices));
    m_provisionAll->setVisible(devices >= 2);
}

void RefreshRow::setCount(int devices) {
    // Only 1 takes the singular: "0 devices found", "1 device found", "2 devices found".
    m_count->setText(QString::number(devices) + QStringLiteral(" device") +
                     (devices == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" found"));
}

QString RefreshRow::countText() const { return m_count->text(); }
