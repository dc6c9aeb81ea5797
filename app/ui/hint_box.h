#pragma once

#include <QWidget>

#include "ui/icon.h"

// A tinted box with an icon and a wrapping text, filling the body's width.
class HintBox : public QWidget {
    Q_OBJECT
public:
    HintBox(QRgb tint, Icon icon, const QString& text, QWidget* parent = nullptr);

    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRgb m_tint;
    QString m_text;
};
