/*
 * Loads libcurl at run time and fills a table with the functions the network layer calls. shared()
 * runs the load once and keeps its outcome, null included, so a failed load is not tried again
 * while the program runs. Callers test for null before they call through the table.
 */
#include "CurlLibrary.h"

#include <foundation/Log.h>

#include <dlfcn.h>

#include <string>

namespace net {

namespace {

// dlsym gives an untyped address, so the field's type must match libcurl's own declaration.
template <typename Function> bool bind(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

const CurlLibrary* load() {
    // By its versioned name, through the system's own search path only.
    void* library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = ::dlerror();
        foundation::Log::error(std::string("The network library could not be loaded: ") +
                               (reason ? reason : "libcurl.so.4"));
        return nullptr;
    }
    static CurlLibrary curl{};
    // The chain stops at the first missing symbol, and global_init runs after all eight are found,
    // ahead of any handle.
    const bool bound = bind(library, "curl_global_init", curl.global_init) &&
                       bind(library, "curl_easy_init", curl.easy_init) &&
                       bind(library, "curl_easy_cleanup", curl.easy_cleanup) &&
                       bind(library, "curl_easy_setopt", curl.easy_setopt) &&
                       bind(library, "curl_easy_perform", curl.easy_perform) &&
                       bind(library, "curl_easy_getinfo", curl.easy_getinfo) &&
                       bind(library, "curl_slist_append", curl.slist_append) &&
                       bind(library, "curl_slist_free_all", curl.slist_free_all);
    if (!bound || curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        foundation::Log::error("The network library could not be started");
        return nullptr;
    }
    return &curl;
}

} // namespace

const CurlLibrary* CurlLibrary::shared() {
    static const CurlLibrary* library = load();
    return library;
}

} // namespace net
