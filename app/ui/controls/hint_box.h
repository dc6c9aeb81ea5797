#pragma once

#include "ui/controls/rounded_box.h"
#include "core/icon.h"

// A tinted box with an icon and a wrapping text, filling the body's width.
class HintBox : public RoundedBox {
    Q_OBJECT
public:
    HintBox(QRgb tint, Icon icon, const QString& text, QWidget* parent = nullptr);

    QString text() const { return m_text; }

private:
    QString m_text;
};
