/*
 * Fills a TransferKit with the implementations linked into this module; the maker keeps its own
 * copy of `tls`, so it can hand it to one downloader after another.
 */
#include "state/transfer_kit.h"

#include "adb/https_platform_tools_downloader.h"

TransferKit directTransferKit(std::optional<QSslConfiguration> tls) {
    return TransferKit{
        [tls = std::move(tls)](Platform& platform,
                               QUrl location) -> std::unique_ptr<PlatformToolsDownloader> {
            return std::make_unique<HttpsPlatformToolsDownloader>(platform, std::move(location),
                                                                  tls);
        },
        readZipEntry};
}
