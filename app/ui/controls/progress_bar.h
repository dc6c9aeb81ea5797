#pragma once

#include <QVariantAnimation>
#include <QWidget>
#include <optional>

// A rounded bar in `brand` on a `border` track, `height` units high and as wide as its owner
// makes it. With a value (0..1) it shows that share; without one a segment runs along the track.
class ProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit ProgressBar(int height, QWidget* parent = nullptr);

    std::optional<qreal> value() const { return m_value; }
    void setValue(std::optional<qreal> value);
    bool isMoving() const { return m_motion.state() == QAbstractAnimation::Running; }

    QSize sizeHint() const override { return {120, m_height}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateMotion();
    QRectF barRect() const;

    int m_height;
    std::optional<qreal> m_value;
    QVariantAnimation m_motion;
};
