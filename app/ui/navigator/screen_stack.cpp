#include "ui/navigator/screen_stack.h"

#include <QEasingCurve>
#include <QPropertyAnimation>

namespace {
constexpr int transitionMs = 220;
}

ScreenStack::ScreenStack(QWidget* parent) : QStackedWidget(parent) {}

void ScreenStack::push(QWidget* screen) {
    addWidget(screen);
    setCurrentWidget(screen);
    if (count() == 1) return;  // the root page is there from the start
    // A purely visual slide: the page is already current and takes input at once.
    auto* slide = new QPropertyAnimation(screen, "pos", screen);
    slide->setDuration(transitionMs);
    slide->setStartValue(QPoint(width() / 4, 0));
    slide->setEndValue(QPoint(0, 0));
    slide->setEasingCurve(QEasingCurve::OutCubic);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void ScreenStack::pop() {
    if (count() < 2) return;
    QWidget* screen = currentWidget();
    removeWidget(screen);
    screen->deleteLater();
}
