#pragma once

#include <QWidget>

class IconButton;
class QLabel;

// A labelled value the technician can select with the mouse or copy with one click. Copying
// puts the value on the clipboard as plain text and announces `message`.
class CopyableValue : public QWidget {
    Q_OBJECT
public:
    CopyableValue(const QString& label, const QString& value, const QString& buttonHint,
                  const QString& message, QWidget* parent = nullptr);

    QString label() const;
    QString value() const { return m_value; }
    QLabel* valueLabel() const { return m_valueLabel; }
    IconButton* copyButton() const { return m_copy; }

signals:
    // The value is on the clipboard; `message` says so.
    void copied(const QString& message);

private:
    void copy();

    QString m_value;
    QString m_message;
    QLabel* m_label;
    QLabel* m_valueLabel;
    IconButton* m_copy;
};
