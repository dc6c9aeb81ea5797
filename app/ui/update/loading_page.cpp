/*
 * Fills its whole area with the background colour and lets a layout keep one spinner in the centre
 * at any window size.
 */
#include "ui/update/loading_page.h"

#include <QPainter>
#include <QVBoxLayout>

#include "ui/controls/spinner.h"
#include "ui/look/palette.h"

LoadingPage::LoadingPage(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    m_spinner = new Spinner(36, 4, this);
    layout->addWidget(m_spinner, 0, Qt::AlignCenter);
}

void LoadingPage::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), QColor::fromRgb(Palette::background));
}
