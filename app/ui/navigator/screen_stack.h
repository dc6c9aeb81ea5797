#pragma once

#include <QStackedWidget>

// The wizard's screen stack. Each push slides the new page in; the page below stays alive,
// with its state, until the pages above it are popped.
class ScreenStack : public QStackedWidget {
    Q_OBJECT
public:
    explicit ScreenStack(QWidget* parent = nullptr);

    // Takes ownership of `screen` and shows it on top.
    void push(QWidget* screen);
    // Removes the top page, unless it is the root, and shows the one below.
    void pop();
    QWidget* top() const { return currentWidget(); }
    int depth() const { return count(); }
};
