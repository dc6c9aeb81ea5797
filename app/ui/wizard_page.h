#pragma once

#include <QWidget>

class BottomActionBar;
class QVBoxLayout;
class QScrollArea;

// The frame every wizard screen shares: header, a vertically scrolling body and the bottom
// action bar pinned under it.
class WizardPage : public QWidget {
    Q_OBJECT
public:
    explicit WizardPage(const QString& subtitle, QWidget* parent = nullptr);

protected:
    // The body's column: items are added top to bottom, aligned to the left edge.
    QVBoxLayout* body() const { return m_body; }
    void setActionBar(BottomActionBar* bar);

    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_frame;
    QVBoxLayout* m_body;
};
