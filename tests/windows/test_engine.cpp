// A stand-in for the engine library on Windows, for the host's tests under Wine. Plain Win32:
// its view is a child window painted in one colour; it produces its first frame when asked to
// redraw, then calls the next-frame callback; it answers no top-level message; and it writes
// every call it receives, and what it sees of the host's window, to engine-calls.log beside
// itself. Standing in for the system, it sends the host WM_DPICHANGED when a test asks (a
// message to another process cannot carry the suggested rectangle).
#define ZENTROVA_ENGINE_BUILD
// clang-format off: the engine's header brings <windows.h>, which the others need first.
#include "zentrova_engine.h"
// clang-format on

#include <shellscalingapi.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "own_module.h"

struct ZentrovaPluginRegistrar {
    std::string pluginName;
};

// Created by ZentrovaEngineCreate and owned by the caller until it is passed to
// ZentrovaViewControllerCreate, which takes it over whether it succeeds or fails.
struct ZentrovaEngine {
    // Serves one frame only: viewProcedure clears it before calling it.
    ZentrovaFrameCallback nextFrame = nullptr;
    void* nextFrameData = nullptr;
    // Relative to this library's folder, not to the working folder; see moduleExists.
    std::string modulePath;
    // Held by pointer so that a registrar already handed to the host keeps its address when the
    // vector grows.
    std::vector<std::unique_ptr<ZentrovaPluginRegistrar>> registrars;
};

// Lives inside its controller, so a pointer to it is valid until the controller is destroyed.
struct ZentrovaView {
    HWND window = nullptr;
    // Its parent until the host adopts it.
    HWND parking = nullptr;
};

struct ZentrovaViewController {
    ZentrovaEngine* engine = nullptr;
    ZentrovaView view;
};

namespace {

constexpr wchar_t viewClassName[] = L"ZentrovaTestEngineView";
// Posted by ZentrovaViewControllerForceRedraw to the view's window, so the frame is produced from
// the message loop.
constexpr UINT renderMessage = WM_APP + 1;
// Posted by window_probe: origin in wparam, size in lparam (low and high words).
constexpr UINT sendDpiChangedMessage = WM_APP + 2;
// 125 percent of the standard 96.
constexpr WORD changedDpi = 120;
// The window tests look for this colour on screen as "d03090".
constexpr COLORREF frameColour = RGB(0xD0, 0x30, 0x90);

// Opens and closes the file for each line, so that the tests can read the log while the host still
// runs. Binary mode keeps the bare line feed. If the file cannot be opened, the line is dropped.
void log(const std::string& line) {
    FILE* file = _wfopen((OwnModule::folder() + L"engine-calls.log").c_str(), L"ab");
    if (!file) return;
    std::fprintf(file, "%s\n", line.c_str());
    std::fclose(file);
}

std::string number(long long value) { return std::to_string(value); }

// Before the host adopts the view, its root is the parking window, which is never shown, so the
// answer is 0.
std::string hostVisibility(HWND view) {
    const HWND host = GetAncestor(view, GA_ROOT);
    return std::string("host visible=") + (host && IsWindowVisible(host) ? "1" : "0");
}

// Records that the host's message loop runs, and when it retrieves its quit message.
HHOOK messageLoopHook = nullptr;
bool messageLoopSeen = false;

// Windows calls this when GetMessage or PeekMessage is about to return a message on the hooked
// thread. Counting only PM_REMOVE keeps a message that was merely peeked at from being logged
// twice.
LRESULT CALLBACK watchMessageLoop(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HC_ACTION && wparam == PM_REMOVE) {
        const auto* message = reinterpret_cast<const MSG*>(lparam);
        if (!messageLoopSeen) {
            messageLoopSeen = true;
            log("message loop running");
        }
        if (message->message == WM_QUIT) log("quit message retrieved");
    }
    return CallNextHookEx(messageLoopHook, code, wparam, lparam);
}

// Serves the parking window as well as the view. The engine pointer is null for the parking
// window, and for the view until createView has stored it.
LRESULT CALLBACK viewProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* engine = reinterpret_cast<ZentrovaEngine*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
        case renderMessage:
            // The frame is ready although the host's window may still be hidden.
            log("frame produced; " + hostVisibility(window));
            if (engine && engine->nextFrame) {
                const ZentrovaFrameCallback callback = engine->nextFrame;
                // Cleared before the call, so that a callback which sets a new one does not have
                // it wiped out afterwards.
                engine->nextFrame = nullptr;
                callback(engine->nextFrameData);
                // Logged a second time so that a test can tell whether the callback itself showed
                // the window.
                log("next-frame callback returned; " + hostVisibility(window));
            }
            return 0;
        case sendDpiChangedMessage: {
            // Turns origin and size into edges: origin 40,50 with size 1500 by 800 gives 40, 50,
            // 1540, 850.
            RECT suggested{LOWORD(wparam), HIWORD(wparam), LOWORD(wparam) + LOWORD(lparam),
                           HIWORD(wparam) + HIWORD(lparam)};
            log("sending WM_DPICHANGED");
            // SendMessageW returns only after the host has handled the message, so the pointer to
            // the local rectangle stays valid throughout.
            SendMessageW(GetAncestor(window, GA_ROOT), WM_DPICHANGED,
                         MAKEWPARAM(changedDpi, changedDpi), reinterpret_cast<LPARAM>(&suggested));
            return 0;
        }
        case WM_PAINT: {
            PAINTSTRUCT paint;
            // BeginPaint also validates the window's update region; without it Windows would keep
            // generating WM_PAINT.
            const HDC context = BeginPaint(window, &paint);
            const HBRUSH brush = CreateSolidBrush(frameColour);
            FillRect(context, &paint.rcPaint, brush);
            DeleteObject(brush);
            EndPaint(window, &paint);
            return 0;
        }
        default:
            return DefWindowProcW(window, message, wparam, lparam);
    }
}

// Looks beside this library, so the answer does not depend on the folder the host was started
// from. Characters are widened one by one, which suits ASCII paths such as data/app.so.
bool moduleExists(const std::string& relativePath) {
    std::wstring path = OwnModule::folder();
    for (char c : relativePath) path += static_cast<wchar_t>(c == '/' ? '\\' : c);
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A WS_CHILD window cannot be created without a parent, hence the hidden parking window. On a
// later call RegisterClassW fails because the class exists, and the existing class is used.
ZentrovaView createView(ZentrovaEngine* engine, int width, int height) {
    WNDCLASSW viewClass{};
    viewClass.lpfnWndProc = viewProcedure;
    viewClass.hInstance = OwnModule::handle();
    viewClass.lpszClassName = viewClassName;
    RegisterClassW(&viewClass);
    const HWND parking = CreateWindowExW(0, viewClassName, L"", WS_POPUP, 0, 0, width, height,
                                         nullptr, nullptr, OwnModule::handle(), nullptr);
    const HWND view = CreateWindowExW(0, viewClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, width,
                                      height, parking, nullptr, OwnModule::handle(), nullptr);
    SetWindowLongPtrW(view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(engine));
    return {view, parking};
}

}  // namespace

extern "C" {

// Must be called on the thread that runs the host's message loop, because the hook watches only
// the calling thread.
ZentrovaEngine* ZentrovaEngineCreate(const ZentrovaEngineProperties* properties) {
    log("ZentrovaEngineCreate assets=" + std::string(properties->assets_path) +
        " icu=" + properties->icu_data_path + " module=" + properties->module_path +
        " argc=" + number(properties->entrypoint_argc));
    for (int i = 0; i < properties->entrypoint_argc; ++i) {
        log("argument " + number(i) + "=" + properties->entrypoint_argv[i]);
    }
    // One hook serves the whole process and stays installed after the controller is destroyed, so
    // the later quit message is still logged.
    if (!messageLoopHook) {
        messageLoopHook =
            SetWindowsHookExW(WH_GETMESSAGE, watchMessageLoop, nullptr, GetCurrentThreadId());
    }
    auto* engine = new ZentrovaEngine;
    engine->modulePath = properties->module_path;
    return engine;
}

void ZentrovaEngineSetNextFrameCallback(ZentrovaEngine* engine, ZentrovaFrameCallback callback,
                                        void* user_data) {
    log("ZentrovaEngineSetNextFrameCallback");
    engine->nextFrame = callback;
    engine->nextFrameData = user_data;
}

ZentrovaViewController* ZentrovaViewControllerCreate(int width, int height,
                                                     ZentrovaEngine* engine) {
    log("ZentrovaViewControllerCreate width=" + number(width) + " height=" + number(height));
    if (!moduleExists(engine->modulePath)) {
        // As the real engine: no module, no controller.
        std::fprintf(stderr, "zentrova_engine: cannot load the application module %s\n",
                     engine->modulePath.c_str());
        // The engine was handed over with the call, so it is released here too, and the caller
        // must not use it after a null result.
        delete engine;
        return nullptr;
    }
    auto* controller = new ZentrovaViewController;
    controller->engine = engine;
    controller->view = createView(engine, width, height);
    return controller;
}

// The windows go before the engine, because the view's procedure reads the engine pointer from its
// window. The parking window needs its own call, since an adopted view is no longer its child.
void ZentrovaViewControllerDestroy(ZentrovaViewController* controller) {
    log("ZentrovaViewControllerDestroy");
    if (!controller) return;
    DestroyWindow(controller->view.window);
    DestroyWindow(controller->view.parking);
    delete controller->engine;
    delete controller;
}

ZentrovaView* ZentrovaViewControllerGetView(ZentrovaViewController* controller) {
    log("ZentrovaViewControllerGetView");
    return &controller->view;
}

ZentrovaEngine* ZentrovaViewControllerGetEngine(ZentrovaViewController* controller) {
    log("ZentrovaViewControllerGetEngine");
    return controller->engine;
}

void ZentrovaViewControllerForceRedraw(ZentrovaViewController* controller) {
    log("ZentrovaViewControllerForceRedraw; " + hostVisibility(controller->view.window));
    // Posted, not sent: the call returns before the frame exists, and the frame waits until the
    // host's loop dispatches the message.
    PostMessageW(controller->view.window, renderMessage, 0, 0);
}

HWND ZentrovaViewGetHwnd(ZentrovaView* view) {
    log("ZentrovaViewGetHwnd");
    return view->window;
}

// The engine owns the registrar, so the pointer is valid until the controller that owns the engine
// is destroyed.
ZentrovaPluginRegistrar* ZentrovaEngineGetRegistrarForPlugin(ZentrovaEngine* engine,
                                                             const char* plugin_name) {
    log("ZentrovaEngineGetRegistrarForPlugin " + std::string(plugin_name));
    engine->registrars.push_back(
        std::make_unique<ZentrovaPluginRegistrar>(ZentrovaPluginRegistrar{plugin_name}));
    return engine->registrars.back().get();
}

void ZentrovaUrlOpenerPluginRegisterWithRegistrar(ZentrovaPluginRegistrar* registrar) {
    log("ZentrovaUrlOpenerPluginRegisterWithRegistrar " + registrar->pluginName);
}

int ZentrovaViewControllerHandleTopLevelWindowProc(ZentrovaViewController*, HWND, UINT message,
                                                   WPARAM, LPARAM, LRESULT*) {
    log("ZentrovaViewControllerHandleTopLevelWindowProc message=" + number(message));
    return 0;
}

void ZentrovaEngineReloadSystemFonts(ZentrovaEngine*) { log("ZentrovaEngineReloadSystemFonts"); }

UINT ZentrovaDesktopGetDpiForMonitor(HMONITOR monitor) {
    // These values stand if GetDpiForMonitor fails.
    UINT dpiX = 96, dpiY = 96;
    GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY);
    log("ZentrovaDesktopGetDpiForMonitor dpi=" + number(dpiX));
    return dpiX;
}

void ZentrovaDesktopResyncOutputStreams() { log("ZentrovaDesktopResyncOutputStreams"); }

}  // extern "C"
