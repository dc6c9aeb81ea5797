#include "update/download_link.h"

#include <QUrl>

#include "core/platform.h"

bool isTrustedDownloadLink(const QString& link, const QString& updateHost) {
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) return false;
    if (url.scheme().toLower() != QStringLiteral("https")) return false;
    const QString host = url.host().toLower();
    const QString expected = updateHost.toLower();
    if (host.isEmpty() || expected.isEmpty()) return false;
    return host == expected || host.endsWith(u'.' + expected);
}

void openDownloadUrl(Platform& platform, const QString& updateHost, const UpdateInfo& release) {
    if (!isTrustedDownloadLink(release.downloadUrl, updateHost)) return;
    const QUrl url(release.downloadUrl, QUrl::StrictMode);
    if (!platform.canOpenUrl(url)) return;
    // What the browser makes of it is not ours to judge: the screen stays as it is.
    platform.openUrl(url);
}
