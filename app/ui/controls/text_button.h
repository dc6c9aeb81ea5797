#pragma once

#include <QAbstractButton>

#include "core/icon.h"

// A small button without a frame: an icon and its label in the secondary text colour, tinted
// under the pointer and with keyboard focus. Its accessible name is its label.
class TextButton : public QAbstractButton {
    Q_OBJECT
public:
    TextButton(Icon icon, const QString& label, QWidget* parent = nullptr);

    Icon icon() const { return m_icon; }
    void setLabel(Icon icon, const QString& label);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon m_icon;
};
