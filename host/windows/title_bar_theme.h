#pragma once

#include <windows.h>

#include <optional>

// The title bar follows the system's light or dark app mode; the window content stays light.
class TitleBarTheme {
public:
    // How the desktop window manager is told; tests record the call instead.
    using SetWindowAttribute = HRESULT(WINAPI*)(HWND window, DWORD attribute, LPCVOID value,
                                                DWORD size);

    TitleBarTheme();
    explicit TitleBarTheme(SetWindowAttribute setWindowAttribute);

    // Sets the window's dark-mode attribute from the user's AppsUseLightTheme value, or leaves
    // the frame alone when that value cannot be read.
    void apply(HWND window) const;

private:
    static std::optional<DWORD> readAppsUseLightTheme();

    SetWindowAttribute m_setWindowAttribute;
};
