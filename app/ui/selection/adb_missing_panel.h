#pragma once

#include <QCoro/QCoroTask>
#include <optional>

#include "ui/controls/notice_box.h"

class AppButton;
class AppState;
class ProgressBar;
class QLabel;
class QStackedWidget;

// Shown in the device list when no ADB can be found: offers to download platform-tools, shows
// the download's progress and, once ADB is unpacked, has the ADB path and the devices read
// again. Its state lives and dies with the panel; a download that ends after the panel has
// gone changes nothing.
class AdbMissingPanel : public NoticeBox {
    Q_OBJECT
public:
    explicit AdbMissingPanel(AppState& state, QWidget* parent = nullptr);

    // The official release page of the package the download fetches.
    static const QString sourcePage;

    bool isDownloading() const { return m_downloading; }
    qreal progress() const { return m_progress; }
    std::optional<QString> errorText() const { return m_errorText; }

    AppButton* downloadButton() const { return m_download; }
    QString sourceLine() const;
    ProgressBar* progressBar() const { return m_bar; }
    // The text under the bar; meaningful while downloading.
    QString progressText() const;
    // The error line as shown; empty when hidden.
    QString shownError() const;

private:
    void startDownload();
    QCoro::Task<> download();
    void showState();

    AppState& m_state;
    bool m_downloading = false;
    std::optional<QString> m_errorText;
    qreal m_progress = 0;

    QStackedWidget* m_action;
    AppButton* m_download;
    QLabel* m_source;
    ProgressBar* m_bar;
    QLabel* m_progressText;
    QWidget* m_errorBlock;
    QLabel* m_error;
};
