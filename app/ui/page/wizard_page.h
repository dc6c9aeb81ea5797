#pragma once

#include <QWidget>

class BottomActionBar;
class QScrollArea;
class QVBoxLayout;
class SnackBar;

// The frame every wizard screen shares: header, a vertically scrolling body and the bottom
// action bar pinned under it.
class WizardPage : public QWidget {
    Q_OBJECT
public:
    explicit WizardPage(const QString& subtitle, QWidget* parent = nullptr);

    // Shows `message` for a short while across the bottom of the page, above the action bar.
    void showSnackBar(const QString& message);
    SnackBar* snackBar() const { return m_snackBar; }

protected:
    // Scrolls the body, once it has been laid out, so that `item` is in view.
    void bringIntoView(QWidget* item);

    // The body's column: items are added top to bottom, aligned to the left edge.
    QVBoxLayout* body() const { return m_body; }
    void setActionBar(BottomActionBar* bar);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeSnackBar();

    QVBoxLayout* m_frame;
    QVBoxLayout* m_body;
    QScrollArea* m_scroll;
    BottomActionBar* m_actionBar = nullptr;
    SnackBar* m_snackBar;
};
