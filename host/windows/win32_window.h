#pragma once

#include <windows.h>

#include <string>

#include "title_bar_theme.h"

// A top-level window with a virtual message handler. Its geometry is given in 96-DPI units and
// scaled to the DPI of the monitor it opens on.
class Win32Window {
public:
    struct Point {
        int x;
        int y;
    };
    struct Size {
        int width;
        int height;
    };

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Creates the window hidden; it is shown by whoever knows when its content is ready. Returns
    // false when the window or its content cannot be created.
    bool create(const std::wstring& title, Point origin, Size size);
    // Runs on-destroy and destroys the window, when there is one.
    void destroy();

    // When set, destroying the window ends the message loop.
    void setQuitOnClose(bool quitOnClose) { m_quitOnClose = quitOnClose; }
    HWND handle() const { return m_window; }

protected:
    virtual LRESULT messageHandler(HWND window, UINT message, WPARAM wparam,
                                   LPARAM lparam) noexcept;
    // Called once the window exists (still hidden); the window is destroyed when it fails.
    virtual bool onCreate();
    // Called when the window goes away; releases what on-create built.
    virtual void onDestroy();

    RECT clientArea() const;
    // Makes `content` the window's only child, filling its client area, with the keyboard focus.
    void setChildContent(HWND content);

private:
    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wparam,
                                           LPARAM lparam) noexcept;
    static bool registerWindowClass();
    static void unregisterWindowClass();
    void fillClientAreaWithChild() const;

    HWND m_window = nullptr;
    HWND m_childContent = nullptr;
    bool m_quitOnClose = false;
    TitleBarTheme m_titleBarTheme;

    static int s_liveCount;
    static bool s_classRegistered;
};
