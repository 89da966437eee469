#pragma once

#include <curl/curl.h>

namespace net {

// The network library, loaded on the first transfer rather than with the program: it brings two dozen
// libraries of its own (TLS, Kerberos, LDAP, SSH), whose loading would otherwise be paid by every start,
// also by the many that never go on the network.
struct CurlLibrary {
    CURLcode (*global_init)(long flags);
    CURL* (*easy_init)();
    void (*easy_cleanup)(CURL* handle);
    CURLcode (*easy_setopt)(CURL* handle, CURLoption option, ...);
    CURLcode (*easy_perform)(CURL* handle);
    CURLcode (*easy_getinfo)(CURL* handle, CURLINFO info, ...);
    curl_slist* (*slist_append)(curl_slist* list, const char* text);
    void (*slist_free_all)(curl_slist* list);

    // The library, loaded and initialised once; null when it cannot be loaded.
    static const CurlLibrary* shared();
};

} // namespace net
