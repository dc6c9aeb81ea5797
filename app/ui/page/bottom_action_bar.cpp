/*
 * Lays its buttons out in one row and paints the bar's surface and top border behind them. Both
 * constructors hand their buttons to the same helper.
 */
#include "ui/page/bottom_action_bar.h"

#include <QHBoxLayout>
#include <QPainter>

#include "ui/controls/app_button.h"
#include "ui/look/palette.h"

BottomActionBar::BottomActionBar(AppButton* button, int padding, QWidget* parent)
    : QWidget(parent) {
    addButtons({button}, padding);
}

BottomActionBar::BottomActionBar(AppButton* left, AppButton* right, int padding, QWidget* parent)
    : QWidget(parent) {
    addButtons({left, right}, padding);
}

// Runs once per bar, from the constructor: it installs the widget's layout, and a widget takes
// only one. The layout makes the bar the buttons' parent.
void BottomActionBar::addButtons(std::initializer_list<AppButton*> buttons, int padding) {
    auto* row = new QHBoxLayout(this);
    // The top border line takes one unit above the padding.
    row->setContentsMargins(padding, padding + 1, padding, padding);
    // With padding 20, a bar 412 wide gives two buttons (412 - 40 - 12) / 2 = 180 each.
    row->setSpacing(12);
    for (AppButton* button : buttons) {
        // Stretched buttons share the width equally, whatever their labels.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        row->addWidget(button, 1);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void BottomActionBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgb(Palette::surface));
    painter.fillRect(0, 0, width(), 1, QColor::fromRgb(Palette::border));
}
