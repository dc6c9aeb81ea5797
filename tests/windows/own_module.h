#pragma once

// The library this header is compiled into, and the folder it was loaded from: for the stand-in
// libraries that sit beside the host and write their logs there.
#include <windows.h>

#include <string>

namespace OwnModule {

// Each library has its own copy of this function, so its address lies in that library.
inline HMODULE handle() {
    HMODULE module = nullptr;
    GetModuleHandleExW(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCWSTR>(&handle), &module);
    return module;
}

// The folder of the library, which is the program's folder, with a trailing backslash.
inline std::wstring folder() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(handle(), path, MAX_PATH);
    const std::wstring file(path, length);
    return file.substr(0, file.find_last_of(L'\\') + 1);
}

}  // namespace OwnModule
