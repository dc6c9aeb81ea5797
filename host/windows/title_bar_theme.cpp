/*
 * Reads the user's app mode from the registry and passes it on as a window attribute. The function
 * that sets the attribute is a pointer chosen at construction, DwmSetWindowAttribute by default,
 * so apply() runs the same with a substitute.
 */
#include "title_bar_theme.h"

#include <dwmapi.h>

namespace {

constexpr wchar_t personalizeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t lightThemeValue[] = L"AppsUseLightTheme";
// DWMWA_USE_IMMERSIVE_DARK_MODE; older SDK headers do not name it.
constexpr DWORD immersiveDarkModeAttribute = 20;

}  // namespace

TitleBarTheme::TitleBarTheme() : TitleBarTheme(&DwmSetWindowAttribute) {}

TitleBarTheme::TitleBarTheme(SetWindowAttribute setWindowAttribute)
    : m_setWindowAttribute(setWindowAttribute) {}

void TitleBarTheme::apply(HWND window) const {
    const std::optional<DWORD> appsUseLightTheme = readAppsUseLightTheme();
    if (!appsUseLightTheme) return;
    // The registry value says light and the attribute says dark, so 0 becomes TRUE and 1 becomes
    // FALSE.
    const BOOL value = *appsUseLightTheme == 0 ? TRUE : FALSE;
    m_setWindowAttribute(window, immersiveDarkModeAttribute, &value, sizeof(value));
}

std::optional<DWORD> TitleBarTheme::readAppsUseLightTheme() {
    DWORD value = 0;
    DWORD size = sizeof(value);
    // The type filter makes a value that isn't a DWORD fail like a missing one, and both end as
    // nullopt.
    const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, personalizeKey, lightThemeValue,
                                        RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS) return std::nullopt;
    return value;
}
