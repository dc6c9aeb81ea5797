#pragma once

#include <QWidget>

class QLabel;

// The bar at the top of every wizard page: product mark, name, version and the page's subtitle.
class WizardHeader : public QWidget {
    Q_OBJECT
public:
    explicit WizardHeader(const QString& subtitle, QWidget* parent = nullptr);

    QString subtitle() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_subtitle;
};
