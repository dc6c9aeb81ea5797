#pragma once

#include <QWidget>
#include <functional>

class QAbstractButton;

// The line under a result card once the run is in the provisioning record: says so, with a
// small "Open folder" button that opens the record's folder.
class RecordLine : public QWidget {
    Q_OBJECT
public:
    explicit RecordLine(std::function<void()> openFolder, QWidget* parent = nullptr);

    QString text() const;
    QAbstractButton* openButton() const { return m_open; }

private:
    QString m_text;
    QAbstractButton* m_open;
};
