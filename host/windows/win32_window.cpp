/*
 * Wraps one top-level window in an object whose derived classes add content through onCreate() and
 * onDestroy(). create() makes the window hidden and passes the object along as creation data;
 * windowProcedure stores it in the window on WM_NCCREATE and hands later messages to the virtual
 * messageHandler. A close by the user and a call to destroy() both arrive at WM_DESTROY, which
 * clears the handles. Live objects are counted so that the last one to go unregisters the shared
 * window class.
 */
#include "win32_window.h"

#include "zentrova_engine.h"

namespace {

constexpr wchar_t windowClassName[] = L"ZENTROVA_MDM_HOST_WINDOW";
constexpr int programIcon = 101;
constexpr int defaultDpi = 96;

// Not every system offers it (it came with Windows 10 1607), so it is looked up at run time.
void enableNonClientDpiScaling(HWND window) {
    HMODULE user32 = GetModuleHandleW(L"User32.dll");
    if (!user32) return;
    using EnableNonClientDpiScaling = BOOL(WINAPI*)(HWND);
    const auto enable = reinterpret_cast<EnableNonClientDpiScaling>(
        reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable) enable(window);
}

// Scales a 96-DPI length and drops the fraction.
int scaled(int length, double scale) { return static_cast<int>(length * scale); }

}  // namespace

int Win32Window::s_liveCount = 0;
bool Win32Window::s_classRegistered = false;

Win32Window::Win32Window() { ++s_liveCount; }

Win32Window::~Win32Window() {
    // The window must go before the class, as UnregisterClassW fails while a window of the class
    // exists. During this call messageHandler and onDestroy resolve to this class's versions, not
    // to those of a derived class.
    destroy();
    --s_liveCount;
    if (s_liveCount == 0) unregisterWindowClass();
}

bool Win32Window::create(const std::wstring& title, Point origin, Size size) {
    destroy();
    if (!registerWindowClass()) return false;

    const POINT target{origin.x, origin.y};
    const HMONITOR monitor = MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
    // The cast keeps the division from being integral: 144 DPI gives 1.5, so 1280 x 720 becomes
    // 1920 x 1080 for the outer window, frame included.
    const double scale = static_cast<double>(ZentrovaDesktopGetDpiForMonitor(monitor)) / defaultDpi;

    const HWND window = CreateWindowExW(
        0, windowClassName, title.c_str(), WS_OVERLAPPEDWINDOW, scaled(origin.x, scale),
        scaled(origin.y, scale), scaled(size.width, scale), scaled(size.height, scale), nullptr,
        nullptr, GetModuleHandleW(nullptr), this);
    if (!window) return false;

    m_titleBarTheme.apply(window);
    return onCreate();
}

void Win32Window::destroy() {
    // DestroyWindow sends WM_DESTROY before it returns, which calls onDestroy() again, so
    // overrides must tolerate repeated calls and, through create(), a call with nothing built yet.
    onDestroy();
    if (m_window) {
        DestroyWindow(m_window);
        m_window = nullptr;
    }
}

bool Win32Window::onCreate() { return true; }

void Win32Window::onDestroy() {}

RECT Win32Window::clientArea() const {
    RECT area{};
    GetClientRect(m_window, &area);
    return area;
}

void Win32Window::setChildContent(HWND content) {
    m_childContent = content;
    SetParent(content, m_window);
    fillClientAreaWithChild();
    SetFocus(content);
}

void Win32Window::fillClientAreaWithChild() const {
    const RECT area = clientArea();
    MoveWindow(m_childContent, area.left, area.top, area.right - area.left,
               area.bottom - area.top, TRUE);
}

LRESULT Win32Window::messageHandler(HWND window, UINT message, WPARAM wparam,
                                    LPARAM lparam) noexcept {
    switch (message) {
    case WM_DESTROY:
        // Cleared so that a later destroy() doesn't call DestroyWindow on a handle that is already
        // gone.
        m_window = nullptr;
        // The child went with its parent.
        m_childContent = nullptr;
        onDestroy();
        if (s_liveCount == 0) unregisterWindowClass();
        if (m_quitOnClose) PostQuitMessage(0);
        return 0;
    case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        // A change of size here brings a WM_SIZE in turn, which refits the child.
        SetWindowPos(window, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE:
        if (m_childContent) fillClientAreaWithChild();
        return 0;
    case WM_ACTIVATE:
        if (m_childContent) SetFocus(m_childContent);
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        m_titleBarTheme.apply(window);
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

LRESULT CALLBACK Win32Window::windowProcedure(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam) noexcept {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        auto* object = static_cast<Win32Window*>(creation->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
        enableNonClientDpiScaling(window);
        // Set here rather than after CreateWindowExW returns, since messages handled during
        // creation may already need the handle.
        object->m_window = window;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    // Messages that come before WM_NCCREATE, such as WM_GETMINMAXINFO, find no object and get the
    // default handling.
    if (auto* object = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
        return object->messageHandler(window, message, wparam, lparam);
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

bool Win32Window::registerWindowClass() {
    if (s_classRegistered) return true;
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(programIcon));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = windowClassName;
    s_classRegistered = RegisterClassW(&windowClass) != 0;
    return s_classRegistered;
}

void Win32Window::unregisterWindowClass() {
    // The flag stays set if unregistering fails, so the next create() doesn't try to register the
    // class twice.
    if (s_classRegistered && UnregisterClassW(windowClassName, GetModuleHandleW(nullptr))) {
        s_classRegistered = false;
    }
}
