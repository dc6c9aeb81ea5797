#pragma once

#include <QWidget>

// The wizard's two steps, "Select" and "Provision", with the current one marked.
class StepIndicator : public QWidget {
    Q_OBJECT
public:
    enum class StepLook { done, current, ahead };

    static constexpr int circleSize = 28;
    static constexpr int ringWidth = 2;
    static constexpr int labelGap = 6;
    static constexpr int connectorLength = 32;
    static constexpr int connectorHeight = 2;
    static constexpr int connectorClearance = 20;  // space under the connector

    explicit StepIndicator(int currentStep, QWidget* parent = nullptr);

    int currentStep() const { return m_current; }
    StepLook look(int step) const;
    // Geometry, in widget coordinates.
    QRect circle(int step) const;
    QRect connector() const;
    QRect labelRect(int step) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int columnWidth(int step) const;
    int rowWidth() const;
    int columnHeight() const;
    int rowLeft() const;

    int m_current;
};
