/*
 * Shows one step as a row whose tile and end mark are painted, while the label and the spinner are
 * child widgets. follow() takes the state of the run, lookFor() turns it into a look, and
 * setLook() restyles the children and asks for a repaint. paintEvent() then reads m_look again
 * through styleOf(), the one source of colours, weight and mark.
 */
#include "ui/provisioning/step_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "ui/controls/spinner.h"
#include "ui/look/icon_font.h"
#include "ui/look/palette.h"
#include "ui/look/text_style.h"

namespace {

constexpr int rowPadding = 8;  // above and below
constexpr int tileSize = 36;
constexpr int tileRadius = 8;
constexpr int iconSize = 18;
constexpr int labelGap = 12;
constexpr int markSize = 20;

struct LookStyle {
    QRgb tint;
    QRgb labelColour;
    int labelWeight;
    std::optional<Icon> mark;  // the spinner stands in for the active look's mark
};

LookStyle styleOf(StepRow::Look look) {
    switch (look) {
        case StepRow::Look::completed:
            return {Palette::positive, Palette::textPrimary, 500, Icon::checkCircle};
        case StepRow::Look::active:
            return {Palette::brand, Palette::brand, 600, std::nullopt};
        case StepRow::Look::pending:
            return {Palette::textMuted, Palette::textMuted, 500, std::nullopt};
        case StepRow::Look::failed:
            return {Palette::danger, Palette::danger, 600, Icon::crossCircle};
    }
    // Reached only by a value outside the enumerators; the call ends there, since pending has a
    // case of its own.
    return styleOf(StepRow::Look::pending);
}

}  // namespace

StepRow::StepRow(const QString& label, Icon icon, AutoProvisionStep step, QWidget* parent)
    : QWidget(parent), m_step(step), m_icon(icon) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, rowPadding, 0, rowPadding);
    row->setSpacing(0);
    // Reserves 36 + 12 = 48 units, so the label starts clear of the tile that tileRect() places at
    // the left edge.
    row->addSpacing(tileSize + labelGap);  // the tile is painted
    m_label = new QLabel(label, this);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setMinimumHeight(tileSize);
    row->addWidget(m_label, 1);
    m_spinner = new Spinner(markSize, 2, this);
    // The spinner keeps its place in every look, so the label's width never changes.
    QSizePolicy keepSpace = m_spinner->sizePolicy();
    keepSpace.setRetainSizeWhenHidden(true);
    m_spinner->setSizePolicy(keepSpace);
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    setAccessibleName(label);
    setLook(Look::pending);
}

// Relies on AutoProvisionStep being declared in the order of the run, since steps are compared
// with < and >. The error value is handled first because it is no position in the run. With
// failedStep as the third step, the first two rows are completed, the third failed and the fourth
// pending.
StepRow::Look StepRow::lookFor(AutoProvisionStep step, AutoProvisionStep current,
                               std::optional<AutoProvisionStep> failedStep) {
    if (current == AutoProvisionStep::error) {
        if (!failedStep || step > *failedStep) return Look::pending;
        return step == *failedStep ? Look::failed : Look::completed;
    }
    if (step < current) return Look::completed;
    return step == current ? Look::active : Look::pending;
}

void StepRow::follow(AutoProvisionStep current, std::optional<AutoProvisionStep> failedStep) {
    setLook(lookFor(m_step, current, failedStep));
}

QString StepRow::label() const { return m_label->text(); }

void StepRow::setLook(Look look) {
    m_look = look;
    const LookStyle style = styleOf(look);
    TextStyle{15, style.labelWeight, style.labelColour}.applyTo(m_label);
    m_spinner->setVisible(look == Look::active);
    // The children repaint themselves, but the tile and the mark change only when this widget is
    // painted again.
    update();
}

QRect StepRow::tileRect() const { return {0, (height() - tileSize) / 2, tileSize, tileSize}; }

// Matches the spinner's place at the right end of the row, where the layout has no margin. The two
// don't overlap because the active look, the only one to show the spinner, has no mark.
QRect StepRow::markRect() const {
    return {width() - markSize, (height() - markSize) / 2, markSize, markSize};
}

void StepRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const LookStyle style = styleOf(m_look);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::withOpacity(style.tint, 0.10));
    painter.drawRoundedRect(QRectF(tileRect()), tileRadius, tileRadius);
    IconFont::paint(painter, m_icon, tileRect(), iconSize, QColor::fromRgb(style.tint));
    if (style.mark) {
        IconFont::paint(painter, *style.mark, markRect(), markSize, QColor::fromRgb(style.tint));
    }
}
