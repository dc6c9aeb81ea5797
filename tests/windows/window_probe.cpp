// Looks at and drives the host's window from another process, as UI automation would:
//   window_probe state                 one line: visible, window and client geometry, child, focus,
//                                      the colour on screen at the child's middle
//   window_probe fontchange            sends WM_FONTCHANGE
//   window_probe colourchange          sends WM_DWMCOLORIZATIONCOLORCHANGED, as the system does
//                                      when the user switches between light and dark mode
//   window_probe dpichanged X Y W H    has the test engine send WM_DPICHANGED suggesting that
//                                      rectangle
//   window_probe close                 asks the window to close
//   window_probe start PROGRAM ARG...  starts PROGRAM with the arguments (\uXXXX escapes decoded,
//                                      so a lone surrogate can be passed) and exits with its status
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

HWND findHostWindow() { return FindWindowW(nullptr, L"ZENTROVA MDM"); }

int printState(HWND window) {
    RECT frame{}, client{}, child{};
    GetWindowRect(window, &frame);
    GetClientRect(window, &client);
    const HWND content = GetWindow(window, GW_CHILD);
    if (content) {
        GetWindowRect(content, &child);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&child), 2);
    }
    // What the screen shows at the middle of the child.
    COLORREF colour = CLR_INVALID;
    if (content) {
        RECT onScreen{};
        GetWindowRect(content, &onScreen);
        const HDC screen = GetDC(nullptr);
        colour = GetPixel(screen, (onScreen.left + onScreen.right) / 2,
                          (onScreen.top + onScreen.bottom) / 2);
        ReleaseDC(nullptr, screen);
    }
    GUITHREADINFO thread{};
    thread.cbSize = sizeof(thread);
    GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &thread);
    std::printf(
        "visible=%d window=%ld,%ld,%ld,%ld client=%ld,%ld child=%ld,%ld,%ld,%ld "
        "children=%d focus=%d colour=%02x%02x%02x\n",
        IsWindowVisible(window) ? 1 : 0, frame.left, frame.top, frame.right - frame.left,
        frame.bottom - frame.top, client.right, client.bottom, child.left, child.top,
        child.right - child.left, child.bottom - child.top,
        content && !GetWindow(content, GW_HWNDNEXT) ? 1 : (content ? 2 : 0),
        content && thread.hwndFocus == content ? 1 : 0, GetRValue(colour), GetGValue(colour),
        GetBValue(colour));
    return 0;
}

// "\u00fc" and the like become that UTF-16 unit; everything else is kept.
std::wstring decodeEscapes(const wchar_t* text) {
    std::wstring decoded;
    for (const wchar_t* c = text; *c; ++c) {
        if (c[0] == L'\\' && c[1] == L'u' && std::wcslen(c) >= 6) {
            decoded +=
                static_cast<wchar_t>(std::wcstoul(std::wstring(c + 2, 4).c_str(), nullptr, 16));
            c += 5;
        } else {
            decoded += *c;
        }
    }
    return decoded;
}

// Quotes an argument so that CommandLineToArgvW gives it back unchanged (no quotes or
// backslashes before quotes are needed by the tests).
std::wstring quoted(const std::wstring& argument) { return L"\"" + argument + L"\""; }

int start(int count, wchar_t** arguments) {
    std::wstring commandLine = quoted(arguments[2]);
    for (int i = 3; i < count; ++i) commandLine += L" " + quoted(decodeEscapes(arguments[i]));
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(arguments[2], commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        std::fprintf(stderr, "cannot start the program: %lu\n", GetLastError());
        return 125;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 125;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}

}  // namespace

int wmain(int count, wchar_t** arguments) {
    if (count < 2) return 2;
    const std::wstring command = arguments[1];
    if (command == L"start" && count >= 3) return start(count, arguments);

    const HWND window = findHostWindow();
    if (!window) {
        std::printf("no window\n");
        return 1;
    }
    if (command == L"state") return printState(window);
    if (command == L"fontchange") {
        SendMessageW(window, WM_FONTCHANGE, 0, 0);
        return 0;
    }
    if (command == L"colourchange") {
        SendMessageW(window, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
        return 0;
    }
    if (command == L"dpichanged" && count == 6) {
        auto word = [&](int index) {
            return static_cast<WORD>(std::wcstoul(arguments[index], nullptr, 10));
        };
        // The test engine's view, which sends the message from inside the host's process.
        PostMessageW(GetWindow(window, GW_CHILD), WM_APP + 2, MAKEWPARAM(word(2), word(3)),
                     MAKELPARAM(word(4), word(5)));
        return 0;
    }
    if (command == L"close") {
        PostMessageW(window, WM_CLOSE, 0, 0);
        return 0;
    }
    return 2;
}
