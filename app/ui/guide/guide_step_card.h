#pragma once

#include <QStringList>
#include <QWidget>

class IconLabel;

// One numbered preparation step of the connection guide. A card with lines switches between
// collapsed (the start) and expanded on a click; a card without lines does not react.
class GuideStepCard : public QWidget {
    Q_OBJECT
public:
    GuideStepCard(int number, const QString& title, const QString& subtitle,
                  const QStringList& lines, QWidget* parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    QString title() const { return m_title; }
    // The lines as shown now: empty while collapsed.
    QStringList visibleLines() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool hasLines() const { return !m_lines.isEmpty(); }
    QWidget* lineBlock();
    void toggle();
    void updateAccessibleName();

    QString m_title;
    QStringList m_lines;
    bool m_expanded = false;
    bool m_pressed = false;
    IconLabel* m_chevron = nullptr;
    // Built on the first expansion.
    QWidget* m_lineBlock = nullptr;
};
