// Applies the host's title-bar theme to a hidden window, with the window manager's attribute
// call recorded instead of made, and prints what was set: "attribute 20 = 1", "= 0" or
// "unchanged". The registry value is the real one of the current user.
#include <windows.h>

#include <cstdio>

#include "title_bar_theme.h"

namespace {

bool called = false;

HRESULT WINAPI recordAttribute(HWND, DWORD attribute, LPCVOID value, DWORD size) {
    called = true;
    const BOOL flag = size == sizeof(BOOL) ? *static_cast<const BOOL*>(value) : -1;
    std::printf("attribute %lu = %d\n", attribute, flag);
    return S_OK;
}

}  // namespace

int wmain() {
    const HWND window = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                        nullptr, nullptr, nullptr, nullptr);
    TitleBarTheme(&recordAttribute).apply(window);
    if (!called) std::printf("unchanged\n");
    DestroyWindow(window);
    return 0;
}
