/*
 * Converts UTF-16 text to UTF-8 in two passes, one to measure and one to write, and applies this
 * to each command-line argument after the first.
 */
#include "utf8.h"

#include <windows.h>
#include <shellapi.h>

std::string toUtf8(const std::wstring& text) {
    if (text.empty()) return {};
    // The explicit length keeps the terminator out of the count: L"é" gives 2, not 3.
    const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(),
                                           static_cast<int>(text.size()), nullptr, 0, nullptr,
                                           nullptr);
    if (length <= 0) return {};
    std::string converted(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(),
                        static_cast<int>(text.size()), converted.data(), length, nullptr,
                        nullptr);
    return converted;
}

std::vector<std::string> commandLineArguments() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments) return {};
    std::vector<std::string> converted;
    // An argument that can't be converted stays in the list as an empty string, so later ones keep
    // their positions.
    for (int i = 1; i < count; ++i) converted.push_back(toUtf8(arguments[i]));
    LocalFree(arguments);
    return converted;
}
