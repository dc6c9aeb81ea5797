#pragma once

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

#include "core/platform.h"

class QNetworkReply;

// Fetches the official platform-tools archive for the running system over HTTPS and unpacks it
// into the per-application support folder. The archive is streamed to disk as it arrives and
// deleted afterwards, whatever the outcome.
class PlatformToolsDownloader {
public:
    // Called after every chunk written to disk: bytes received so far, and the announced
    // length or -1 when the response announced none.
    using Progress = std::function<void(qint64 received, qint64 total)>;

    // `baseLocation` must be an HTTPS address; the archive's file name is appended to it.
    // `tls` lets tests trust their own certificate authority; verification always stays on.
    // Without it the system's configuration is used, loaded only when a download starts.
    PlatformToolsDownloader(Platform& platform, QUrl baseLocation,
                            std::optional<QSslConfiguration> tls = std::nullopt);

    // The path where the unpacked ADB executable should be, or nothing when the download or
    // the unpacking failed (the reason goes to the diagnostic log). Raises AppError only when
    // the support folder cannot be obtained.
    QCoro::Task<std::optional<QString>> downloadAndExtract(Progress onProgress);

private:
    // False after a status other than 200 (logged); raises AppError on any other failure.
    QCoro::Task<bool> downloadArchive(QString archivePath, Progress onProgress);
    QUrl archiveUrl() const;

    Platform& m_platform;
    QUrl m_baseLocation;
    std::optional<QSslConfiguration> m_tls;
    QNetworkAccessManager m_network;
};
