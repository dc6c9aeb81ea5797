#pragma once

#include <QWidget>
#include <functional>

class QAbstractButton;
class QLabel;
class TextButton;

// The row under the device list: a small "Refresh" text button on the left; on the right the
// number of devices found and, for two or more devices that can be provisioned together, a
// small "Provision All Connected" text button.
class RefreshRow : public QWidget {
    Q_OBJECT
public:
    RefreshRow(std::function<void()> refresh, std::function<void()> provisionAll,
               QWidget* parent = nullptr);

    void setCount(int devices);
    QString countText() const;
    // Shows the provision-all button with this count, or hides it below two.
    void setProvisionAllCount(int devices);
    QAbstractButton* refreshButton() const { return m_refresh; }
    TextButton* provisionAllButton() const { return m_provisionAll; }

private:
    QAbstractButton* m_refresh;
    QLabel* m_count;
    TextButton* m_provisionAll;
};
