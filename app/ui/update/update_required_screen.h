#pragma once

#include <QWidget>
#include <functional>

#include "update/update_info.h"

class AppButton;
class QLabel;

// The only page once a newer release is announced: what is new and the one action, opening
// the download link. It has no way back to the wizard and no close control.
class UpdateRequiredScreen : public QWidget {
    Q_OBJECT
public:
    // `onDownload` runs on "Download Update".
    UpdateRequiredScreen(const UpdateInfo& release, std::function<void()> onDownload,
                         QWidget* parent = nullptr);

    const UpdateInfo& release() const { return m_release; }
    // The centred column holding everything the screen shows.
    QWidget* column() const { return m_column; }
    QWidget* versionPill() const { return m_versionPill; }
    // The "What's New" box; nullptr when the release has no notes.
    QWidget* notesBox() const { return m_notesBox; }
    AppButton* downloadButton() const { return m_download; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    UpdateInfo m_release;
    QWidget* m_column;
    QWidget* m_versionPill;
    QWidget* m_notesBox = nullptr;
    AppButton* m_download;
};
