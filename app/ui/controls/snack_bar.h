#pragma once

#include <QTimer>
#include <QWidget>
#include <chrono>

class QLabel;

// A short message across the bottom of a page that goes away by itself. A new message replaces
// the one shown and starts the time again.
class SnackBar : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds shownFor{2000};

    explicit SnackBar(QWidget* parent);

    void showMessage(const QString& message);
    QString message() const;
    // Time left before the message goes; zero when none is shown.
    std::chrono::milliseconds remaining() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_text;
    QTimer m_timer;
};
