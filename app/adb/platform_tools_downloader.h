#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

// Fetches the official platform-tools archive for the running system and unpacks it into the
// per-application support folder.
class PlatformToolsDownloader {
public:
    // Called after every chunk written to disk: bytes received so far, and the announced
    // length or -1 when the response announced none.
    using Progress = std::function<void(qint64 received, qint64 total)>;

    virtual ~PlatformToolsDownloader() = default;

    // The path where the unpacked ADB executable should be, or nothing when the download or
    // the unpacking failed (the reason goes to the diagnostic log). Raises AppError only when
    // the support folder cannot be obtained.
    virtual QCoro::Task<std::optional<QString>> downloadAndExtract(Progress onProgress) = 0;
};
