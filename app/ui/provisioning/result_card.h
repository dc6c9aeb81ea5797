#pragma once

#include <optional>

#include "ui/controls/rounded_box.h"
#include "core/icon.h"

class QLabel;
class QVBoxLayout;

// The outcome of a provisioning run: a box tinted in one colour with an icon and a title, and
// what the technician needs under them.
class ResultCard : public RoundedBox {
    Q_OBJECT
public:
    // The success card: the serial and the IMEI, each with a copy button, when present.
    static ResultCard* success(const std::optional<QString>& serial,
                               const std::optional<QString>& imei, QWidget* parent = nullptr);
    // The failure card: what the error means and what to do about it when the text is a known
    // one, then the error text itself, or "Unknown error" without one (or with an empty one).
    static ResultCard* failure(const std::optional<QString>& error, QWidget* parent = nullptr);

    QRgb tint() const { return m_tint; }
    QString title() const { return m_title; }
    // The failure card's explanation of its error, or nothing.
    QLabel* causeLabel() const { return m_cause; }
    // The failure card's error text, or nothing.
    QLabel* errorLabel() const { return m_error; }

private:
    ResultCard(QRgb tint, Icon icon, const QString& title, QWidget* parent);
    void addContent(int spacing, QWidget* content);

    QRgb m_tint;
    QString m_title;
    QVBoxLayout* m_column;
    QLabel* m_cause = nullptr;
    QLabel* m_error = nullptr;
};
