#pragma once

#include <QNetworkAccessManager>
#include <QSslConfiguration>
#include <QUrl>

#include "adb/platform_tools_downloader.h"
#include "core/platform.h"

// Downloads over HTTPS. The archive is streamed to disk as it arrives and deleted afterwards,
// whatever the outcome.
class HttpsPlatformToolsDownloader final : public PlatformToolsDownloader {
public:
    // `baseLocation` must be an HTTPS address; the archive's file name is appended to it.
    // `tls` lets tests trust their own certificate authority; verification always stays on.
    // Without it the system's configuration is used, loaded only when a download starts.
    HttpsPlatformToolsDownloader(Platform& platform, QUrl baseLocation,
                                 std::optional<QSslConfiguration> tls = std::nullopt);

    QCoro::Task<std::optional<QString>> downloadAndExtract(Progress onProgress) override;

private:
    // False after a status other than 200 (logged); raises AppError on any other failure.
    QCoro::Task<bool> downloadArchive(QString archivePath, Progress onProgress);
    QUrl archiveUrl() const;

    Platform& m_platform;
    QUrl m_baseLocation;
    std::optional<QSslConfiguration> m_tls;
    QNetworkAccessManager m_network;
};
