#pragma once

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

// The spinning progress indicator: an arc in `brand` turning once a second. It animates only
// while it is shown, so a hidden spinner costs nothing.
class Spinner : public QWidget {
    Q_OBJECT
public:
    Spinner(int size, int strokeWidth, QWidget* parent = nullptr);

    bool isSpinning() const { return m_rotation.state() == QAbstractAnimation::Running; }
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_size;
    int m_strokeWidth;
    QVariantAnimation m_rotation;
};
