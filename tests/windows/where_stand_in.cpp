// Stands in for Windows' where.exe inside the tests' Wine prefix, where Wine's own is a stub
// that finds nothing: `where NAME` prints the full path of every file NAME names in the current
// folder and along PATH, one per line, trying PATHEXT's extensions for a name without one. Status
// 0 when something was found, 1 when nothing, 2 on other use.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::wstring variable(const wchar_t* name) {
    std::wstring value(32768, L'\0');
    const DWORD length = GetEnvironmentVariableW(name, value.data(), DWORD(value.size()));
    value.resize(length < value.size() ? length : 0);
    return value;
}

std::vector<std::wstring> split(const std::wstring& text) {
    std::vector<std::wstring> parts;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find(L';', start), text.size());
        if (end > start) parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

bool isFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 2;
    const std::wstring name = argv[1];
    std::vector<std::wstring> extensions{L""};
    if (name.find(L'.') == std::wstring::npos) {
        for (const std::wstring& extension : split(variable(L"PATHEXT"))) {
            extensions.push_back(extension);
        }
    }
    std::vector<std::wstring> folders{L"."};
    for (const std::wstring& folder : split(variable(L"PATH"))) folders.push_back(folder);

    bool found = false;
    for (const std::wstring& folder : folders) {
        for (const std::wstring& extension : extensions) {
            const std::wstring candidate = folder + L"\\" + name + extension;
            if (!isFile(candidate)) continue;
            wchar_t full[32768];
            const DWORD length = GetFullPathNameW(candidate.c_str(), 32768, full, nullptr);
            if (length == 0 || length >= 32768) continue;
            char bytes[32768 * 3];
            const int size = WideCharToMultiByte(CP_ACP, 0, full, int(length), bytes,
                                                 int(sizeof bytes), nullptr, nullptr);
            std::fwrite(bytes, 1, size_t(size), stdout);
            std::fputs("\r\n", stdout);
            found = true;
        }
    }
    return found ? 0 : 1;
}
