// Stands in for the desktop window manager's library (dwmapi.dll) beside the host under Wine,
// which does not draw the title-bar attribute: records every DwmSetWindowAttribute call the
// host makes, with the window's title and whether it was visible then, to dwm-calls.log beside
// itself, one line each: "title=ZENTROVA MDM visible=0 attribute 20 = 1".
#include <windows.h>

#include <cstdio>
#include <string>

#include "own_module.h"

namespace {

std::string titleOf(HWND window) {
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    char utf8[1024] = {};
    WideCharToMultiByte(CP_UTF8, 0, title, -1, utf8, sizeof(utf8), nullptr, nullptr);
    return utf8;
}

}  // namespace

extern "C" __declspec(dllexport) HRESULT WINAPI
    DwmSetWindowAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size) {
    const int flag = size == sizeof(BOOL) && value ? *static_cast<const BOOL*>(value) : -1;
    FILE* file = _wfopen((OwnModule::folder() + L"dwm-calls.log").c_str(), L"ab");
    if (!file) return E_FAIL;
    std::fprintf(file, "title=%s visible=%d attribute %lu = %d\n", titleOf(window).c_str(),
                 IsWindowVisible(window) ? 1 : 0, attribute, flag);
    std::fclose(file);
    return S_OK;
}
