/*
 * Fetches the platform-tools archive for the running system, unpacks it in the support folder and
 * gives the path of the adb executable inside. downloadAndExtract() is the outer frame: it turns
 * failures of the download or the unpacking into a log entry and an empty result, and removes the
 * archive. downloadArchive() does the transfer in steps that depend on their order: check the
 * address, wait for the status, open the file, then copy chunks until the reply has ended and is
 * drained.
 */
#include "adb/https_platform_tools_downloader.h"

#include <QCoro/QCoroNetworkReply>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <memory>

#include "adb/archive_extractor.h"
#include "core/app_error.h"
#include "core/diagnostic_log.h"

using namespace Qt::StringLiterals;

namespace {

QString archiveName(OperatingSystem os) {
    switch (os) {
        case OperatingSystem::windows:
            return u"platform-tools-latest-windows.zip"_s;
        case OperatingSystem::macos:
            return u"platform-tools-latest-darwin.zip"_s;
        case OperatingSystem::linux:
            return u"platform-tools-latest-linux.zip"_s;
    }
    return {};
}

QString adbExecutableName(OperatingSystem os) {
    return os == OperatingSystem::windows ? u"adb.exe"_s : u"adb"_s;
}

// The reply may still be inside one of its own signals when the coroutine lets go of it.
struct LaterDelete {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};
using Reply = std::unique_ptr<QNetworkReply, LaterDelete>;

// Waits until the status is known, the body has started or the transfer has ended.
QCoro::Task<> waitForResponse(QNetworkReply* reply) {
    // The status alone is enough to go on, since a response with an empty body never has bytes to
    // read. The wait itself has no time limit.
    while (!reply->isFinished() && reply->bytesAvailable() == 0 &&
           !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        co_await qCoro(reply).waitForReadyRead(-1);
    }
}

// The -1 is passed on as the total that Progress receives for an unknown length.
qint64 announcedLength(const QNetworkReply& reply) {
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    return length.isValid() ? length.toLongLong() : -1;
}

void writeChunk(QFile& file, const QByteArray& chunk) {
    // A short write counts as a failure too, for instance on a full disk; going on would leave a
    // gap in the archive.
    if (file.write(chunk) != chunk.size()) {
        throw AppError(u"Cannot write "_s + file.fileName() + u": "_s + file.errorString());
    }
}

}  // namespace

HttpsPlatformToolsDownloader::HttpsPlatformToolsDownloader(Platform& platform, QUrl baseLocation,
                                                           std::optional<QSslConfiguration> tls)
    : m_platform(platform), m_baseLocation(std::move(baseLocation)), m_tls(std::move(tls)) {}

QCoro::Task<std::optional<QString>> HttpsPlatformToolsDownloader::downloadAndExtract(
    Progress onProgress) {
    const OperatingSystem os = m_platform.operatingSystem();
    // Read outside the try block, so a missing support folder raises to the caller and is not
    // turned into an empty result.
    const QString supportFolder = m_platform.supportFolder();
    const QString archivePath = supportFolder + u"/platform-tools.zip"_s;
    try {
        // False comes only from a status other than 200, before the archive file is opened, so
        // this exit has nothing to remove.
        if (!co_await downloadArchive(archivePath, std::move(onProgress))) co_return std::nullopt;
        ArchiveExtractor(os).extract(archivePath, supportFolder);
        QFile::remove(archivePath);
        co_return supportFolder + u"/platform-tools/"_s + adbExecutableName(os);
    } catch (const std::exception& error) {
        DiagnosticLog::write(u"AdbBinaryManager: downloadAndExtract failed: "_s + errorText(error));
    }
    // The QFile in downloadArchive() was closed as the exception left it, so the removal does not
    // meet an open file.
    QFile::remove(archivePath);
    co_return std::nullopt;
}

QCoro::Task<bool> HttpsPlatformToolsDownloader::downloadArchive(QString archivePath,
                                                                Progress onProgress) {
    const QUrl url = archiveUrl();
    // Checked before the request is made, so nothing is sent to a plain HTTP address.
    if (url.scheme() != u"https"_s) {
        throw AppError(u"The download location is not an HTTPS address: "_s + url.toString());
    }
    QNetworkRequest request(url);
    if (m_tls) request.setSslConfiguration(*m_tls);
    const Reply reply(m_network.get(request));

    co_await waitForResponse(reply.get());
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status no HTTP response came at all, as when the host is unreachable; the reply's
    // own error text says why.
    if (!status.isValid()) throw AppError(reply->errorString());
    if (status.toInt() != 200) {
        DiagnosticLog::write(u"AdbBinaryManager: Download failed: "_s +
                             QString::number(status.toInt()));
        co_return false;
    }

    QFile file(archivePath);
    // Unbuffered, so that a write error shows at the chunk that caused it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        throw AppError(u"Cannot write "_s + archivePath + u": "_s + file.errorString());
    }
    const qint64 total = announcedLength(*reply);
    qint64 received = 0;
    // Both conditions are needed: a finished reply may still hold unread bytes, and an unfinished
    // one may have none for the moment.
    while (reply->bytesAvailable() > 0 || !reply->isFinished()) {
        if (reply->bytesAvailable() == 0) {
            co_await qCoro(reply.get()).waitForReadyRead(-1);
            continue;
        }
        const QByteArray chunk = reply->readAll();
        writeChunk(file, chunk);
        received += chunk.size();
        // For an announced length of 1000 arriving as 600 and 400 bytes, the calls are (600, 1000)
        // and (1000, 1000).
        onProgress(received, total);
    }
    // A connection cut midway ends the loop just as a full transfer does; only this check keeps a
    // partial archive from being unpacked.
    if (reply->error() != QNetworkReply::NoError) throw AppError(reply->errorString());
    file.close();
    if (file.error() != QFileDevice::NoError) {
        throw AppError(u"Cannot write "_s + archivePath + u": "_s + file.errorString());
    }
    co_return true;
}

QUrl HttpsPlatformToolsDownloader::archiveUrl() const {
    // The slash is added here, so the base location is given without one at its end.
    return QUrl(m_baseLocation.toString() + u'/' + archiveName(m_platform.operatingSystem()));
}
