#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

// A rounded area in one colour, optionally edged by a 1-unit line drawn inside its bounds: the
// ground of every box, card and tile. Its owner lays out the content over it.
class RoundedBox : public QWidget {
    Q_OBJECT
public:
    RoundedBox(QColor fill, qreal radius, std::optional<QColor> edge = std::nullopt,
               QWidget* parent = nullptr);

    QColor fill() const { return m_fill; }
    std::optional<QColor> edge() const { return m_edge; }
    void setColours(QColor fill, std::optional<QColor> edge);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
    qreal m_radius;
    std::optional<QColor> m_edge;
};
