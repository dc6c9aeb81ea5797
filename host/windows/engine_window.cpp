/*
 * Puts the engine's view inside the native window and ties the engine's life to it. The base's
 * create() leads to onCreate(), which builds the engine and controller, embeds the view and forces
 * a frame whose callback shows the window. Messages then go to the engine first and to the base
 * handler if it declines them.
 */
#include "engine_window.h"

EngineWindow::EngineWindow(EngineProject project) : m_project(std::move(project)) {}

// The base destructor can no longer reach onDestroy of this class.
EngineWindow::~EngineWindow() { m_controller.reset(); }

bool EngineWindow::onCreate() {
    if (!Win32Window::onCreate()) return false;

    const RECT area = clientArea();
    const ZentrovaEngineProperties properties = m_project.properties();
    ZentrovaEngine* engine = ZentrovaEngineCreate(&properties);
    if (!engine) return false;
    // The controller takes the engine even when creation fails, so the failure path below has no
    // engine to free.
    m_controller.reset(
        ZentrovaViewControllerCreate(area.right - area.left, area.bottom - area.top, engine));
    if (!m_controller) return false;
    ZentrovaView* view = ZentrovaViewControllerGetView(m_controller.get());
    if (!view) return false;

    registerPlugins();
    setChildContent(ZentrovaViewGetHwnd(view));
    // Set before the redraw, because the callback has to be in place when the forced frame
    // arrives.
    ZentrovaEngineSetNextFrameCallback(engine, &EngineWindow::showOnFirstFrame, this);
    // Produces the first frame while the window is still hidden, so it never shows empty.
    ZentrovaViewControllerForceRedraw(m_controller.get());
    return true;
}

void EngineWindow::onDestroy() { m_controller.reset(); }

void EngineWindow::registerPlugins() const {
    ZentrovaEngine* engine = ZentrovaViewControllerGetEngine(m_controller.get());
    ZentrovaUrlOpenerPluginRegisterWithRegistrar(
        ZentrovaEngineGetRegistrarForPlugin(engine, ZENTROVA_URL_OPENER_PLUGIN_NAME));
}

void EngineWindow::showOnFirstFrame(void* window) {
    ShowWindow(static_cast<EngineWindow*>(window)->handle(), SW_SHOWNORMAL);
}

LRESULT EngineWindow::messageHandler(HWND window, UINT message, WPARAM wparam,
                                     LPARAM lparam) noexcept {
    // Null for messages sent during CreateWindowExW and once reset() has begun, as unique_ptr
    // clears its pointer before calling the deleter.
    if (m_controller) {
        LRESULT result = 0;
        if (ZentrovaViewControllerHandleTopLevelWindowProc(m_controller.get(), window, message,
                                                           wparam, lparam, &result)) {
            return result;
        }
    }
    if (message == WM_FONTCHANGE && m_controller) {
        ZentrovaEngineReloadSystemFonts(ZentrovaViewControllerGetEngine(m_controller.get()));
    }
    return Win32Window::messageHandler(window, message, wparam, lparam);
}
