#pragma once

#include <QRgb>
#include <QWidget>
#include <functional>

class QAbstractButton;

// The line under a result card once the run ended: says that it is in the provisioning record,
// or, in the danger colour, why it could not be written there; with a small "Open folder"
// button that opens the record's folder.
class RecordLine : public QWidget {
    Q_OBJECT
public:
    explicit RecordLine(std::function<void()> openFolder, QWidget* parent = nullptr);
    // The run's row could not be written, for `reason`.
    RecordLine(const QString& reason, std::function<void()> openFolder, QWidget* parent = nullptr);

    QString text() const;
    QAbstractButton* openButton() const { return m_open; }

private:
    RecordLine(QString text, QRgb colour, bool wraps, std::function<void()> openFolder,
               QWidget* parent);

    QString m_text;
    QAbstractButton* m_open;
};
