#pragma once

#include <QWidget>

class AppButton;

// The bar pinned under a page's body: one full-width button, or two of equal width.
class BottomActionBar : public QWidget {
    Q_OBJECT
public:
    explicit BottomActionBar(AppButton* button, int padding = 20, QWidget* parent = nullptr);
    BottomActionBar(AppButton* left, AppButton* right, int padding = 20, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void addButtons(std::initializer_list<AppButton*> buttons, int padding);
};
