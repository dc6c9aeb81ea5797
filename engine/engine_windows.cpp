// The embedding library's Windows side on Qt: the view is a native child window that the host
// adopts into its own top-level window; the host runs the message loop, which also serves Qt's
// windows and timers.
#include <QDesktopServices>
#include <QObject>
#include <QUrl>
#include <iostream>

#include <windows.h>
#include <shellapi.h>
#include <shellscalingapi.h>

#include "engine_objects.h"

namespace {

// Opens links in the system's browser. Only web links: other schemes could start programs.
class UrlOpener final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

public slots:
    void open(const QUrl& url) {
        const std::wstring link = url.toString(QUrl::FullyEncoded).toStdWString();
        const auto result = reinterpret_cast<INT_PTR>(
            ShellExecuteW(nullptr, L"open", link.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
        if (result <= 32) reportFailure(QStringLiteral("cannot open a link in the browser"));
    }
};

}  // namespace

extern "C" {

ZentrovaEngine* ZentrovaViewControllerGetEngine(ZentrovaViewController* controller) {
    return controller->engine.get();
}

HWND ZentrovaViewGetHwnd(ZentrovaView* view) {
    EngineView* window = view->window.get();
    if (!view->parking) {
        // Qt makes the view a child window of the foreign parent itself, style and all.
        view->parking = std::make_unique<ParkingWindow>(window->size());
        window->setWindowFlag(Qt::FramelessWindowHint);
        window->winId();
        window->windowHandle()->setParent(view->parking->window());
        // Shown once the host has adopted it, so it never appears on the desktop by itself.
        QTimer::singleShot(0, window, [window] { window->show(); });
    }
    return reinterpret_cast<HWND>(window->winId());
}

ZentrovaPluginRegistrar* ZentrovaEngineGetRegistrarForPlugin(ZentrovaEngine* engine,
                                                             const char* plugin_name) {
    engine->registrars.push_back(
        std::make_unique<ZentrovaPluginRegistrar>(ZentrovaPluginRegistrar{plugin_name}));
    return engine->registrars.back().get();
}

void ZentrovaUrlOpenerPluginRegisterWithRegistrar(ZentrovaPluginRegistrar*) {
    auto* opener = new UrlOpener(qApp);
    for (const char* scheme : {"https", "http"}) {
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), opener, "open");
    }
}

int ZentrovaViewControllerHandleTopLevelWindowProc(ZentrovaViewController*, HWND, UINT, WPARAM,
                                                   LPARAM, LRESULT*) {
    // Qt receives the messages of its own windows; nothing of the host's frame is its business.
    return 0;
}

void ZentrovaEngineReloadSystemFonts(ZentrovaEngine*) {
    // The system sends WM_FONTCHANGE to top-level windows only; Qt's Windows platform plug-in
    // reacts to it on its own windows.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->internalWinId()) {
            SendMessageW(reinterpret_cast<HWND>(widget->internalWinId()), WM_FONTCHANGE, 0, 0);
        }
    }
}

UINT ZentrovaDesktopGetDpiForMonitor(HMONITOR monitor) {
    UINT dpiX = USER_DEFAULT_SCREEN_DPI;
    UINT dpiY = USER_DEFAULT_SCREEN_DPI;
    if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY))) {
        return USER_DEFAULT_SCREEN_DPI;
    }
    return dpiX;
}

void ZentrovaDesktopResyncOutputStreams() {
    // The library's own C and C++ streams are those of the runtime the host reopened.
    std::ios::sync_with_stdio();
}

}  // extern "C"

#include "engine_windows.moc"
