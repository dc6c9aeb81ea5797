#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>

#include "adb/platform_tools_downloader.h"
#include "core/platform.h"

// Finds a usable ADB executable without asking the technician and remembers it. A candidate is
// usable when it exists and answers `version` with exit code 0.
class AdbBinaryManager {
public:
    // How long the search (`which`, `where`) and a candidate's `version` may take: one that
    // hangs is a miss, so that a broken program on the way never stalls the search for ADB.
    static constexpr std::chrono::seconds probeTimeLimit{10};

    // Without a downloader, downloadAndExtract yields nothing.
    explicit AdbBinaryManager(Platform& platform,
                              std::unique_ptr<PlatformToolsDownloader> downloader = nullptr);

    // The remembered path when its file still exists, else the first usable candidate: the
    // program's own copy, the executable search path, the usual SDK folders, the downloaded
    // copy in the support folder. Never fails.
    QCoro::Task<std::optional<QString>> findAdb();
    // True when the file at `path` runs `version` with exit code 0.
    QCoro::Task<bool> validateAdb(QString path);
    // Stricter, for a path the user names: it also answers `version` with ADB's banner
    // ("Android Debug Bridge version ..."), as no other program does.
    QCoro::Task<bool> identifiesAsAdb(QString path);
    QCoro::Task<std::optional<QString>> _findBundledBinary();
    QCoro::Task<std::optional<QString>> _findInPath();

    // What the candidate last asked for its `version` said on standard error when it refused
    // (adb refuses to run at all with a bad ANDROID_ADB_SERVER_PORT), so that the technician
    // reads adb's own reason rather than "not found"; nothing when it answered or said nothing.
    const std::optional<QString>& lastRefusal() const { return m_lastRefusal; }

    // Remembers a path already known to be usable (a fresh download).
    void rememberPath(QString path);

    // Downloads and unpacks platform-tools into the support folder; the unpacked ADB when it
    // validates (and from then on remembered), else nothing. Raises AppError only when the
    // support folder cannot be obtained.
    QCoro::Task<std::optional<QString>> downloadAndExtract(
        PlatformToolsDownloader::Progress onProgress);

private:
    // What `path` answers to `version`; nothing when it cannot be run (logged).
    QCoro::Task<std::optional<ProgramOutput>> askVersion(QString path);
    QCoro::Task<std::optional<QString>> findInSdkFolders();
    QCoro::Task<std::optional<QString>> findDownloadedCopy();
    QCoro::Task<bool> existsAndValidates(QString path);
    QStringList sdkCandidates() const;
    QString executableName() const;

    Platform& m_platform;
    std::unique_ptr<PlatformToolsDownloader> m_downloader;
    std::optional<QString> m_cachedPath;
    std::optional<QString> m_lastRefusal;
};
