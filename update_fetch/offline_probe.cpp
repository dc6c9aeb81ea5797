/*
 * Decides on Linux whether an https URL can be ruled out without a request: the host is cut from
 * the URL, libproxy is asked for the routes to it, and only if all of them are direct is the host
 * looked up. Each step that gives no clear answer yields false, as does every other platform.
 */
#include "offline_probe.h"

#include <string>

#if defined(__linux__)
#include <dlfcn.h>
#include <netdb.h>

#include <cstdlib>
#endif

namespace {

#if defined(__linux__)

// The host of an https URL without its brackets, user or port; empty when it cannot be read.
std::string_view hostOf(std::string_view location) {
    constexpr std::string_view scheme = "https://";
    if (!location.starts_with(scheme)) return {};
    std::string_view authority = location.substr(scheme.size());
    // The cut comes before the search for '@', so an '@' in the path or query is not taken for the
    // end of the user part.
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const auto userEnd = authority.rfind('@'); userEnd != std::string_view::npos) {
        authority.remove_prefix(userEnd + 1);
    }
    if (authority.starts_with('[')) {
        const auto end = authority.find(']');
        // For "[::1]:443" the bracket closes at index 4, so substr(1, 3) gives "::1"; splitting at
        // the first colon would break such an address.
        return end == std::string_view::npos ? std::string_view{} : authority.substr(1, end - 1);
    }
    return authority.substr(0, authority.find(':'));
}

// libproxy's C interface, resolved at run time so that the helper needs it only where it is.
class LibProxy {
public:
    LibProxy() : m_library(dlopen("libproxy.so.1", RTLD_NOW | RTLD_LOCAL)) {
        if (!m_library) return;
        m_new = reinterpret_cast<Factory* (*)()>(dlsym(m_library, "px_proxy_factory_new"));
        m_proxies = reinterpret_cast<char** (*)(Factory*, const char*)>(
            dlsym(m_library, "px_proxy_factory_get_proxies"));
        m_free = reinterpret_cast<void (*)(Factory*)>(dlsym(m_library, "px_proxy_factory_free"));
    }
    ~LibProxy() {
        if (m_library) dlclose(m_library);
    }
    LibProxy(const LibProxy&) = delete;
    LibProxy& operator=(const LibProxy&) = delete;

    // True when libproxy answers and every way it names for `url` is a direct connection.
    bool onlyDirectFor(const std::string& url) const {
        // The pointers stay null if the library did not load, and dlsym gives null for a missing
        // symbol, so this one test covers both.
        if (!m_new || !m_proxies || !m_free) return false;
        Factory* factory = m_new();
        if (!factory) return false;
        char** proxies = m_proxies(factory, url.c_str());
        bool direct = proxies != nullptr;
        for (char** proxy = proxies; proxy && *proxy; ++proxy) {
            direct = direct && std::string_view(*proxy) == "direct://";
            std::free(*proxy);
        }
        std::free(proxies);
        m_free(factory);
        return direct;
    }

private:
    struct Factory;
    void* m_library;
    Factory* (*m_new)() = nullptr;
    char** (*m_proxies)(Factory*, const char*) = nullptr;
    void (*m_free)(Factory*) = nullptr;
};

bool resolves(const std::string& host) {
    addrinfo* addresses = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, nullptr, &addresses) != 0) return false;
    freeaddrinfo(addresses);
    return true;
}

#endif

}  // namespace

bool isSurelyOffline([[maybe_unused]] std::string_view location) {
#if defined(__linux__)
    const std::string host(hostOf(location));
    if (host.empty()) return false;
    // The order matters: behind a proxy the lookup is skipped, since a local failure would prove
    // nothing there.
    return LibProxy().onlyDirectFor(std::string(location)) && !resolves(host);
#else
    return false;
#endif
}
