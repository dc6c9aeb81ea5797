/*
 * Draws two numbered circles with labels, joined by a line, to show how far a two-step process has
 * come. look() compares a step with m_current, and that result decides colours, font weight and
 * whether a number or a check mark appears. The geometry methods build on the same look, so the
 * widths measured match the labels painted.
 */
#include "ui/controls/step_indicator.h"

#include <QPainter>

#include "ui/look/icon_font.h"
#include "ui/look/palette.h"
#include "ui/look/text_style.h"

namespace {

// Steps count from 0 and there are two labels, so step must be 0 or 1; the index is not checked.
const QString& stepLabel(int step) {
    static const QString labels[] = {QStringLiteral("Select"), QStringLiteral("Provision")};
    return labels[step];
}

TextStyle labelStyle(StepIndicator::StepLook look) {
    const bool current = look == StepIndicator::StepLook::current;
    const QRgb colour =
        look == StepIndicator::StepLook::ahead ? Palette::textMuted : Palette::textPrimary;
    return {11, current ? 600 : 400, colour};
}

const TextStyle numberStyle{12, 600, Palette::onBrand};

}  // namespace

StepIndicator::StepIndicator(int currentStep, QWidget* parent)
    : QWidget(parent), m_current(currentStep) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// With m_current at 1, step 0 is done and step 1 is current.
StepIndicator::StepLook StepIndicator::look(int step) const {
    if (step < m_current) return StepLook::done;
    return step == m_current ? StepLook::current : StepLook::ahead;
}

// Measured in the style the label is painted in, because the current step's heavier weight can
// make it wider. A label narrower than the circle still gets a column as wide as the circle.
int StepIndicator::columnWidth(int step) const {
    const QFontMetrics metrics(labelStyle(look(step)).font());
    return std::max(circleSize, metrics.horizontalAdvance(stepLabel(step)));
}

// Uses the current step's font for both columns, so that their circles and labels share one
// height.
int StepIndicator::columnHeight() const {
    return circleSize + labelGap + QFontMetrics(labelStyle(StepLook::current).font()).height();
}

int StepIndicator::rowWidth() const { return columnWidth(0) + connectorLength + columnWidth(1); }

// Centres the row in the widget; at the hinted width this is 0.
int StepIndicator::rowLeft() const { return (width() - rowWidth()) / 2; }

QSize StepIndicator::sizeHint() const { return {rowWidth(), columnHeight()}; }

QRect StepIndicator::circle(int step) const {
    // The second column starts after the first column and the connector.
    const int columnLeft = rowLeft() + (step == 0 ? 0 : columnWidth(0) + connectorLength);
    return {columnLeft + (columnWidth(step) - circleSize) / 2, 0, circleSize, circleSize};
}

QRect StepIndicator::labelRect(int step) const {
    const int columnLeft = rowLeft() + (step == 0 ? 0 : columnWidth(0) + connectorLength);
    // What is left under the circle and the gap is one line of the current label's font.
    return {columnLeft, circleSize + labelGap, columnWidth(step),
            columnHeight() - circleSize - labelGap};
}

QRect StepIndicator::connector() const {
    // Centred in the row together with the space under it, which puts it level with the circles.
    const int top = (columnHeight() - connectorHeight - connectorClearance) / 2;
    // Runs from the end of the first column to the start of the second, not from circle to circle,
    // so a wide label leaves space beside its circle.
    return {rowLeft() + columnWidth(0), top, connectorLength, connectorHeight};
}

void StepIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The line takes the brand colour once the first step is behind.
    painter.setBrush(QColor::fromRgb(m_current > 0 ? Palette::brand : Palette::border));
    painter.drawRoundedRect(connector(), 1, 1);

    for (int step = 0; step < 2; ++step) {
        const StepLook stepLook = look(step);
        const bool ahead = stepLook == StepLook::ahead;
        const QRectF box = circle(step);
        // Set again for each step, since drawing the number and label changes the pen.
        painter.setPen(QPen(QColor::fromRgb(ahead ? Palette::border : Palette::brand), ringWidth));
        painter.setBrush(QColor::fromRgb(ahead ? Palette::surface : Palette::brand));
        // The pen is centred on the outline, so half the ring width is taken off to keep the ring
        // inside the circle's box.
        const qreal inset = ringWidth / 2.0;
        painter.drawEllipse(box.adjusted(inset, inset, -inset, -inset));

        if (stepLook == StepLook::done) {
            IconFont::paint(painter, Icon::check, box, 14, QColor::fromRgb(Palette::onBrand));
        } else {
            const TextStyle number =
                ahead ? numberStyle.withColour(Palette::textSecondary) : numberStyle;
            painter.setFont(number.font());
            painter.setPen(QColor::fromRgb(number.colour));
            // Shown counting from 1, so step 0 reads "1".
            painter.drawText(box, Qt::AlignCenter, QString::number(step + 1));
        }

        const TextStyle label = labelStyle(stepLook);
        painter.setFont(label.font());
        painter.setPen(QColor::fromRgb(label.colour));
        painter.drawText(labelRect(step), Qt::AlignHCenter | Qt::AlignTop, stepLabel(step));
    }
}
