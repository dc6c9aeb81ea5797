/*
 * Looks for an adb executable in a fixed sequence of places and keeps the first that passes.
 * Candidates are judged through askVersion, which runs them with `version`: validateAdb looks at
 * the exit code alone, identifiesAsAdb at the banner too. findAdb stops at the first hit and
 * stores it in m_cachedPath, which downloadAndExtract also fills through rememberPath. An
 * exception while running a candidate is logged and becomes a miss, so the search goes on to the
 * next place.
 */
#include "adb/adb_binary_manager.h"

#include "core/app_error.h"
#include "core/diagnostic_log.h"

using namespace Qt::StringLiterals;

namespace {

void logLine(const QString& text) { DiagnosticLog::write(u"AdbBinaryManager: "_s + text); }

// The folder part of a full path in either separator style.
QString folderOf(const QString& filePath) {
    const qsizetype lastSeparator =
        std::max(filePath.lastIndexOf(u'/'), filePath.lastIndexOf(u'\\'));
    // With no separator both searches give -1; clamped to 0 this yields an empty folder, whereas
    // left(-1) would return the whole name. In "C:\tools\app.exe" the last separator is at 8,
    // which yields "C:\tools".
    return filePath.left(std::max<qsizetype>(lastSeparator, 0));
}

}  // namespace

AdbBinaryManager::AdbBinaryManager(Platform& platform,
                                   std::unique_ptr<PlatformToolsDownloader> downloader)
    : m_platform(platform), m_downloader(std::move(downloader)) {}

QCoro::Task<std::optional<QString>> AdbBinaryManager::findAdb() {
    // A remembered path is only checked for existence, not run again, so repeated calls start no
    // process. Once its file is gone the whole search runs afresh.
    if (m_cachedPath) {
        // A copy: QCoro moves from a non-const lvalue given to co_return.
        if (m_platform.fileExists(*m_cachedPath)) co_return std::optional<QString>(m_cachedPath);
        m_cachedPath.reset();
    }
    auto found = co_await _findBundledBinary();
    if (!found) found = co_await _findInPath();
    if (!found) found = co_await findInSdkFolders();
    if (!found) found = co_await findDownloadedCopy();
    // A miss is not remembered: the next call goes through all the places again and can find an
    // ADB installed in the meantime.
    if (found) m_cachedPath = found;
    co_return found;
}

QCoro::Task<std::optional<ProgramOutput>> AdbBinaryManager::askVersion(QString path) {
    // Cleared before each run, so a reason left by an earlier candidate does not outlive a later
    // one that answers or cannot be started.
    m_lastRefusal.reset();
    try {
        const QStringList args{u"version"_s};
        ProgramOutput answer = co_await m_platform.runProgram(path, args, probeTimeLimit);
        const QString said = answer.stdErr.trimmed();
        if (answer.exitCode != 0 && !said.isEmpty()) m_lastRefusal = said;
        co_return answer;
    } catch (const std::exception& error) {
        logLine(u"validateAdb failed for "_s + path + u": "_s + errorText(error));
    }
    co_return std::nullopt;
}

QCoro::Task<bool> AdbBinaryManager::validateAdb(QString path) {
    const std::optional<ProgramOutput> answer = co_await askVersion(path);
    // No answer at all (the program could not be run) and a non-zero exit code both count as
    // unusable.
    co_return answer && answer->exitCode == 0;
}

QCoro::Task<bool> AdbBinaryManager::identifiesAsAdb(QString path) {
    const std::optional<ProgramOutput> answer = co_await askVersion(path);
    co_return answer && answer->exitCode == 0 &&
        answer->stdOut.contains(u"Android Debug Bridge version"_s);
}

QCoro::Task<std::optional<QString>> AdbBinaryManager::_findBundledBinary() {
    try {
        QString folder = folderOf(m_platform.executablePath());
        // Keeps one separator style in the joined path: "C:/app" becomes "C:\app" and the result
        // "C:\app\platform-tools\adb.exe".
        if (m_platform.operatingSystem() == OperatingSystem::windows) folder.replace(u'/', u'\\');
        const QString separator =
            m_platform.operatingSystem() == OperatingSystem::windows ? u"\\"_s : u"/"_s;
        const QString path =
            folder + separator + u"platform-tools"_s + separator + executableName();
        if (co_await existsAndValidates(path)) {
            logLine(u"found bundled ADB at "_s + path);
            co_return path;
        }
    } catch (const std::exception& error) {
        logLine(u"_findBundledBinary failed: "_s + errorText(error));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> AdbBinaryManager::_findInPath() {
    try {
        const QString searchProgram =
            m_platform.operatingSystem() == OperatingSystem::windows ? u"where"_s : u"which"_s;
        const QStringList args{u"adb"_s};
        const ProgramOutput output =
            co_await m_platform.runProgram(searchProgram, args, probeTimeLimit);
        // Both search programs end with a non-zero code when they find nothing, so this is an
        // ordinary miss and is not logged.
        if (output.exitCode != 0) co_return std::nullopt;
        // Only the first hit counts, even when it turns out unusable.
        const QString firstHit = output.stdOut.trimmed().split(u'\n').first().trimmed();
        // Splitting blank output still gives one empty part, so first() is valid and the empty hit
        // is caught here. The second trim drops the carriage return that `where` puts before each
        // line feed: "A\r\nB" gives "A".
        if (firstHit.isEmpty()) co_return std::nullopt;
        if (co_await validateAdb(firstHit)) co_return firstHit;
    } catch (const std::exception& error) {
        logLine(u"_findInPath failed: "_s + errorText(error));
    }
    co_return std::nullopt;
}

// Nothing is checked here, and findAdb will later hand the path out on existence alone, so a
// caller must have validated it first.
void AdbBinaryManager::rememberPath(QString path) { m_cachedPath = std::move(path); }

QCoro::Task<std::optional<QString>> AdbBinaryManager::downloadAndExtract(
    PlatformToolsDownloader::Progress onProgress) {
    if (!m_downloader) {
        logLine(u"downloadAndExtract failed: no download location"_s);
        co_return std::nullopt;
    }
    const auto path = co_await m_downloader->downloadAndExtract(std::move(onProgress));
    // The order matters: the path is read only once it is known to be there, and the file is run
    // only once it exists.
    if (!path || !m_platform.fileExists(*path) || !co_await validateAdb(*path)) {
        co_return std::nullopt;  // the unpacked files stay for a later look
    }
    rememberPath(*path);
    co_return path;
}

QCoro::Task<std::optional<QString>> AdbBinaryManager::findInSdkFolders() {
    // Tried one at a time in list order, so with several SDKs installed the earliest usable one
    // wins. The list lives in the coroutine frame, which keeps `path` valid while the check is
    // suspended.
    for (const QString& path : sdkCandidates()) {
        if (co_await existsAndValidates(path)) co_return path;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> AdbBinaryManager::findDownloadedCopy() {
    QString supportFolder;
    try {
        supportFolder = m_platform.supportFolder();
    } catch (const std::exception&) {
        co_return std::nullopt;  // no support folder, so nothing can have been downloaded
    }
    const QString path = supportFolder + u"/platform-tools/"_s + executableName();
    if (co_await existsAndValidates(path)) co_return path;
    co_return std::nullopt;
}

QCoro::Task<bool> AdbBinaryManager::existsAndValidates(QString path) {
    // A missing file is dismissed without starting a process, which also leaves the last refusal
    // of an earlier candidate in place.
    if (!m_platform.fileExists(path)) co_return false;
    co_return co_await validateAdb(path);
}

// The usual SDK folders, read from the environment at the time of the search.
QStringList AdbBinaryManager::sdkCandidates() const {
    const auto variable = [this](const char* name) {
        return m_platform.environmentVariable(QString::fromLatin1(name));
    };
    if (m_platform.operatingSystem() == OperatingSystem::windows) {
        // An unset variable leaves a path from the root of the current drive.
        return {
            variable("LOCALAPPDATA").value_or(QString()) +
                u"\\Android\\Sdk\\platform-tools\\adb.exe"_s,
            variable("PROGRAMFILES").value_or(QString()) +
                u"\\Android\\android-sdk\\platform-tools\\adb.exe"_s,
            variable("USERPROFILE").value_or(QString()) +
                u"\\AppData\\Local\\Android\\Sdk\\platform-tools\\adb.exe"_s,
        };
    }
    QStringList candidates;
    // An unset variable adds no candidate. On Linux with only ANDROID_HOME=/opt/sdk set, the list
    // is /opt/sdk/platform-tools/adb followed by the fixed /usr/lib path.
    const auto addUnder = [&](const std::optional<QString>& root, const char* rest) {
        if (root) candidates.append(*root + QString::fromLatin1(rest));
    };
    addUnder(variable("HOME"), "/Android/Sdk/platform-tools/adb");
    addUnder(variable("ANDROID_HOME"), "/platform-tools/adb");
    addUnder(variable("ANDROID_SDK_ROOT"), "/platform-tools/adb");
    // Windows has already returned above. A system other than Linux gets a second folder under
    // HOME, the one where Android Studio puts the SDK on macOS.
    if (m_platform.operatingSystem() == OperatingSystem::linux) {
        candidates.append(u"/usr/lib/android-sdk/platform-tools/adb"_s);
    } else {
        addUnder(variable("HOME"), "/Library/Android/sdk/platform-tools/adb");
    }
    return candidates;
}

QString AdbBinaryManager::executableName() const {
    return m_platform.operatingSystem() == OperatingSystem::windows ? u"adb.exe"_s : u"adb"_s;
}
