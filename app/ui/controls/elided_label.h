#pragma once

#include <QFontMetrics>
#include <QWidget>

#include "ui/look/text_style.h"

// One line of text that ends in an ellipsis when it is wider than the space it is given.
class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    ElidedLabel(const QString& text, TextStyle style, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    // What is drawn at the current width.
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFontMetrics metrics() const;

    QString m_text;
    TextStyle m_style;
};
