#pragma once

#include <QWidget>

class Spinner;

// What the window shows while the update check runs: the page background with the spinning
// indicator in the centre.
class LoadingPage : public QWidget {
    Q_OBJECT
public:
    explicit LoadingPage(QWidget* parent = nullptr);

    Spinner* spinner() const { return m_spinner; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Spinner* m_spinner;
};
