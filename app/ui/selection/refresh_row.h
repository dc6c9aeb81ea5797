#pragma once

#include <QWidget>
#include <functional>

class QAbstractButton;
class QLabel;

// The row under the device list: a small "Refresh" text button on the left and the number of
// devices found on the right.
class RefreshRow : public QWidget {
    Q_OBJECT
public:
    explicit RefreshRow(std::function<void()> refresh, QWidget* parent = nullptr);

    void setCount(int devices);
    QString countText() const;
    QAbstractButton* refreshButton() const { return m_refresh; }

private:
    QAbstractButton* m_refresh;
    QLabel* m_count;
};
