/*
 * Settles which ADB a command will use and reports the result as an Outcome: a path, or a text
 * saying why there is none. A path given by the user is tested and then either used or refused,
 * without falling back to a search. Otherwise the locator searches, and a download starts only
 * when it finds nothing and the options allow one. Failures during the download come back as an
 * Outcome too, so the caller has one kind of result to handle.
 */
#include "cli/adb_preparation.h"

#include <QFileInfo>

#include "cli/command_line.h"
#include "cli/console.h"
#include "cli/json_text.h"
#include "core/app_error.h"
#include "state/app_services.h"

using namespace Qt::StringLiterals;

QCoro::Task<AdbPreparation::Outcome> AdbPreparation::prepare(const CommandLine& options) {
    if (options.adbPath) co_return co_await useNamed(*options.adbPath);
    AdbBinaryManager& locator = m_services.adbBinaryManagerCell.get();
    const std::optional<QString> found = co_await locator.findAdb();
    if (found) co_return Outcome::usable(*found);
    if (options.downloadAdb) co_return co_await download();
    // The locator's own reason says more than the general advice below, so it goes first when
    // there is one.
    if (locator.lastRefusal()) co_return Outcome::none(*locator.lastRefusal());
    co_return Outcome::none(
        u"ADB not found. Install Android SDK platform-tools, pass --adb PATH, or run again with "
        u"--download-adb to download it."_s);
}

QCoro::Task<AdbPreparation::Outcome> AdbPreparation::useNamed(QString path) {
    // Whatever the working folder of later commands, the same file.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    AdbBinaryManager& locator = m_services.adbBinaryManagerCell.get();
    // Not in one expression with the file test: GCC 12 cannot compile a co_await behind &&.
    bool usable = QFileInfo(absolute).isFile();
    QString said;
    if (usable) {
        usable = co_await locator.identifiesAsAdb(absolute);
        // Its own reason, where it gave one, on the line after.
        if (locator.lastRefusal()) said = u'\n' + *locator.lastRefusal();
    }
    if (!usable) {
        co_return Outcome::none(u"No usable ADB at "_s + jsonText(path) +
                                u": it must run and answer \"adb version\"."_s + said);
    }
    // Reached only by a path that is a file and identified itself as ADB, so a refused one never
    // becomes the chosen ADB.
    m_services.chooseAdb(absolute);
    co_return Outcome::usable(absolute);
}

QCoro::Task<AdbPreparation::Outcome> AdbPreparation::download() {
    // Named, not a temporary in the awaited expression: GCC 12 mishandles those.
    PlatformToolsDownloader::Progress onProgress = [this](qint64 received, qint64 total) {
        showProgress(received, total);
    };
    m_console.progress(u"Downloading platform-tools..."_s, true);
    std::optional<QString> path;
    try {
        path = co_await m_services.adbBinaryManagerCell.get().downloadAndExtract(onProgress);
    } catch (const std::exception& error) {
        // The progress line is ended on both ways out, before any further text is written.
        m_console.endProgress();
        co_return Outcome::none(u"Download error: "_s + errorText(error));
    }
    m_console.endProgress();
    if (!path) co_return Outcome::none(u"Download failed. Try manual install."_s);
    m_console.message(u"ADB downloaded to "_s + *path);
    co_return Outcome::usable(*path);
}

// Called for every progress report but writes only when the whole percent changes. An unknown
// total, zero or less, shows nothing, which also avoids dividing by zero. With 1,500,000 of
// 15,000,000 bytes percent is 10 and the flag is true; at 11 it is false.
void AdbPreparation::showProgress(qint64 received, qint64 total) {
    if (total <= 0) return;
    const int percent = int(received * 100 / total);
    if (percent == m_shownPercent) return;
    m_shownPercent = percent;
    m_console.progress(u"Downloading platform-tools... %1%"_s.arg(percent), percent % 10 == 0);
}
