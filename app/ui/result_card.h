#pragma once

#include <QWidget>
#include <optional>

#include "ui/icon.h"

class QVBoxLayout;

// The outcome of a provisioning run: a box tinted in one colour with an icon and a title, and
// what the technician needs under them.
class ResultCard : public QWidget {
    Q_OBJECT
public:
    // The success card: the serial and the IMEI, each with a copy button, when present.
    static ResultCard* success(const std::optional<QString>& serial,
                               const std::optional<QString>& imei, QWidget* parent = nullptr);
    // The failure card: the error text, or "Unknown error" without one (or with an empty one).
    static ResultCard* failure(const std::optional<QString>& error, QWidget* parent = nullptr);

    QRgb tint() const { return m_tint; }
    QString title() const { return m_title; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ResultCard(QRgb tint, Icon icon, const QString& title, QWidget* parent);
    void addContent(int spacing, QWidget* content);

    QRgb m_tint;
    QString m_title;
    QVBoxLayout* m_column;
};
