/*
 * Hands links to the desktop through QDesktopServices; canOpen() judges a link without opening it.
 */
#include "ui/navigator/desktop_url_opener.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QSettings>

bool DesktopUrlOpener::canOpen(const QUrl& url) const {
    // A relative URL has no scheme to look up. The cast yields null without a GUI application,
    // which QDesktopServices needs.
    if (!url.isValid() || url.isRelative() || !qobject_cast<QGuiApplication*>(qApp)) return false;
#if defined(Q_OS_WIN)
    // A scheme the system can open is registered as a URL protocol.
    const QSettings scheme(QStringLiteral("HKEY_CLASSES_ROOT\\") + url.scheme(),
                           QSettings::NativeFormat);
    return scheme.contains(QStringLiteral("URL Protocol"));
#else
    // No lookup here: true means just that the test above passed.
    return true;
#endif
}

bool DesktopUrlOpener::open(const QUrl& url) { return QDesktopServices::openUrl(url); }
