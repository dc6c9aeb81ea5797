/*
 * Builds the page header from a painted product mark, a line with name and version, and the
 * subtitle under that line, then paints the surface and the bottom border behind them. The labels
 * are filled once, in the constructor.
 */
#include "ui/page/wizard_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/program_version.h"
#include "ui/look/icon_font.h"
#include "ui/look/palette.h"
#include "ui/look/text_style.h"

namespace {

// The 40 x 40 brand tile holding the white product icon.
class ProductMark : public QWidget {
public:
    // The fixed size keeps the row's layout from stretching the tile.
    explicit ProductMark(QWidget* parent) : QWidget(parent) { setFixedSize(40, 40); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgb(Palette::brand));
        painter.drawRoundedRect(rect(), 10, 10);
        // Painted after the tile, so that the icon lies on top of it.
        IconFont::paint(painter, Icon::product, rect(), 22, QColor::fromRgb(Palette::onBrand));
    }
};

}  // namespace

WizardHeader::WizardHeader(const QString& subtitle, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    // One extra unit at the bottom keeps the content clear of the border line.
    row->setContentsMargins(20, 12, 20, 13);
    row->setSpacing(12);
    row->addWidget(new ProductMark(this));

    auto* nameLine = new QHBoxLayout;
    nameLine->setSpacing(8);
    nameLine->addWidget(
        TextStyle{18, 600, Palette::textPrimary}.makeLabel(QStringLiteral("ZENTROVA MDM"), this));
    // A built-in version of 1.2.0 would read v1.2.0.
    nameLine->addWidget(
        TextStyle{11, 400, Palette::textSecondary}.makeLabel(u'v' + builtInProgramVersion(), this));
    // Spare width goes to the end of the line, so the version stays next to the name.
    nameLine->addStretch();

    auto* lines = new QVBoxLayout;
    lines->setSpacing(0);
    lines->addLayout(nameLine);
    m_subtitle = TextStyle{12, 400, Palette::textSecondary}.makeLabel(subtitle, this);
    lines->addWidget(m_subtitle);
    // The text column takes all the width the mark leaves.
    row->addLayout(lines, 1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString WizardHeader::subtitle() const { return m_subtitle->text(); }

void WizardHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgb(Palette::surface));
    // The line covers the last row, which the layout's bottom margin keeps free. With the mark as
    // the tallest item the bar is 12 + 40 + 13 = 65 high and the line lies at 64.
    painter.fillRect(0, height() - 1, width(), 1, QColor::fromRgb(Palette::border));
}
