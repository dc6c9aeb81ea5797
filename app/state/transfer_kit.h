#pragma once

#include <QSslConfiguration>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "adb/platform_tools_downloader.h"
#include "provisioning/zip_entry_reader.h"

class Platform;

// The services that need the network and ZIP libraries: the platform-tools download and the
// reading of ZIP entries (an APK's manifest).
struct TransferKit {
    // A downloader of the platform-tools archives under the HTTPS `location`, for `platform`.
    std::function<std::unique_ptr<PlatformToolsDownloader>(Platform& platform, QUrl location)>
        makeDownloader;
    ZipEntryReader readZipEntry;
};

// The services in this process; `tls` lets tests trust their own certificate authority for the
// download (verification always stays on).
TransferKit directTransferKit(std::optional<QSslConfiguration> tls = std::nullopt);
