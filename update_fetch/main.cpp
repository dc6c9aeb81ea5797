// zentrova_update_fetch: the update check's one request, in a process of its own so that the
// window's process never loads the network and TLS stacks at start. Given an https location,
// it writes the answer's Content-Type, a line feed and the body to standard output and ends
// with status 0 for a 200 answer; anything else ends with status 1 and writes nothing.
//
// The program itself needs no Qt: offline it ends at once, and only a host that may be reached
// loads the request module (data/update_fetch.so) with the network stack.
#include <cstdio>
#include <iterator>
#include <string>

#include "offline_probe.h"
#include "request_module.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#endif

namespace {

#if defined(_WIN32)

int runRequestModule(int argc, char** argv) {
    // The longest path Windows knows, not MAX_PATH: the program may be installed deep down.
    static wchar_t path[32768];
    const DWORD length = GetModuleFileNameW(nullptr, path, DWORD(std::size(path)));
    if (length == 0 || length == std::size(path)) return 1;
    std::wstring module(path, length);
    module = module.substr(0, module.find_last_of(L"\\/") + 1) + L"data\\update_fetch.so";
    const HMODULE library = LoadLibraryW(module.c_str());
    if (!library) {
        std::fprintf(stderr, "cannot load the request module (error %lu)\n", GetLastError());
        return 1;
    }
    const auto entry = reinterpret_cast<UpdateRequestEntry>(
        reinterpret_cast<void*>(GetProcAddress(library, ZENTROVA_UPDATE_REQUEST_ENTRY_NAME)));
    return entry ? entry(argc, argv) : 1;
}

#else

int runRequestModule(int argc, char** argv) {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || length == ssize_t(sizeof path)) return 1;
    std::string module(path, size_t(length));
    module = module.substr(0, module.rfind('/') + 1) + "data/update_fetch.so";
    void* library = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "cannot load the request module: %s\n", dlerror());
        return 1;
    }
    const auto entry =
        reinterpret_cast<UpdateRequestEntry>(dlsym(library, ZENTROVA_UPDATE_REQUEST_ENTRY_NAME));
    return entry ? entry(argc, argv) : 1;
}

#endif

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && isSurelyOffline(argv[1])) return 1;
    return runRequestModule(argc, argv);
}
