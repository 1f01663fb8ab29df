// libcurl is not linked into the program: it and the libraries it brings (TLS, Kerberos, LDAP, SSH,
// IDN...) would be mapped before main, while the first frame needs none of them. The functions of
// curl that the URL session calls are defined here instead, under curl's own names; each one opens
// curl on its first call (core::curlLibrary(), which the URL session's transfer thread opens when
// the first request starts) and passes the call on. Should curl be missing, each answers the way curl reports a
// failure, and the URL session fails its tasks with curlUnavailableReason().
//
// The definitions are hidden: a library that curl loads must never bind to these instead of curl's
// own. A function the URL session starts calling is added to the list below (the link fails until
// it is); the compiler checks each one against curl's own declaration.

#include <curl/curl.h>
// curl's type-checking wrappers of its two variadic functions are macros of their names.
#undef curl_easy_setopt
#undef curl_easy_getinfo

#include <cstdarg>

#include "platform/core/CurlLibrary.h"
#include "platform/core/OnDemandLibraries.h"

#define ORV_CURL_ENTRY(failed, Result, name, parameters, arguments) \
    ORV_ON_DEMAND_ENTRY(core::curlLibrary(), failed, Result, name, parameters, arguments)

#pragma GCC visibility push(hidden)

ORV_CURL_ENTRY(CURLE_FAILED_INIT, CURLcode, curl_global_init, (long flags), (flags))
ORV_CURL_ENTRY(nullptr, CURL*, curl_easy_init, (), ())
ORV_CURL_ENTRY(, void, curl_easy_cleanup, (CURL* curl), (curl))
ORV_CURL_ENTRY("the network library cannot be opened", const char*, curl_easy_strerror, (CURLcode code), (code))
ORV_CURL_ENTRY(nullptr, CURLM*, curl_multi_init, (), ())
ORV_CURL_ENTRY(CURLM_BAD_HANDLE, CURLMcode, curl_multi_cleanup, (CURLM* multi_handle), (multi_handle))
ORV_CURL_ENTRY(CURLM_BAD_HANDLE, CURLMcode, curl_multi_add_handle, (CURLM* multi_handle, CURL* curl_handle), (multi_handle, curl_handle))
ORV_CURL_ENTRY(CURLM_BAD_HANDLE, CURLMcode, curl_multi_remove_handle, (CURLM* multi_handle, CURL* curl_handle), (multi_handle, curl_handle))
ORV_CURL_ENTRY(CURLM_BAD_HANDLE, CURLMcode, curl_multi_perform, (CURLM* multi_handle, int* running_handles), (multi_handle, running_handles))
ORV_CURL_ENTRY(nullptr, CURLMsg*, curl_multi_info_read, (CURLM* multi_handle, int* msgs_in_queue), (multi_handle, msgs_in_queue))
ORV_CURL_ENTRY(CURLM_BAD_HANDLE, CURLMcode, curl_multi_poll,
               (CURLM* multi_handle, struct curl_waitfd extra_fds[], unsigned int extra_nfds, int timeout_ms, int* ret),
               (multi_handle, extra_fds, extra_nfds, timeout_ms, ret))
ORV_CURL_ENTRY(CURLM_BAD_HANDLE, CURLMcode, curl_multi_timeout, (CURLM* multi_handle, long* milliseconds), (multi_handle, milliseconds))
ORV_CURL_ENTRY(CURLM_BAD_HANDLE, CURLMcode, curl_multi_wakeup, (CURLM* multi_handle), (multi_handle))
ORV_CURL_ENTRY(nullptr, struct curl_slist*, curl_slist_append, (struct curl_slist* list, const char* data), (list, data))
ORV_CURL_ENTRY(, void, curl_slist_free_all, (struct curl_slist* list), (list))

// An option's value is read as curl itself reads it: its type follows from the option's number.
extern "C" CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
    static const auto entry = reinterpret_cast<decltype(&::curl_easy_setopt)>(core::curlLibrary().symbol("curl_easy_setopt"));
    if (!entry) return CURLE_FAILED_INIT;
    va_list value;
    va_start(value, option);
    CURLcode result;
    if (option < CURLOPTTYPE_OBJECTPOINT) result = entry(curl, option, va_arg(value, long));
    else if (option < CURLOPTTYPE_FUNCTIONPOINT) result = entry(curl, option, va_arg(value, void*));
    else if (option < CURLOPTTYPE_OFF_T) result = entry(curl, option, va_arg(value, void (*)()));
    else if (option < CURLOPTTYPE_BLOB) result = entry(curl, option, va_arg(value, curl_off_t));
    else result = entry(curl, option, va_arg(value, void*));
    va_end(value);
    return result;
}

// Every piece of information is written through the one pointer given.
extern "C" CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
    static const auto entry = reinterpret_cast<decltype(&::curl_easy_getinfo)>(core::curlLibrary().symbol("curl_easy_getinfo"));
    if (!entry) return CURLE_FAILED_INIT;
    va_list value;
    va_start(value, info);
    const CURLcode result = entry(curl, info, va_arg(value, void*));
    va_end(value);
    return result;
}

#pragma GCC visibility pop

#undef ORV_CURL_ENTRY
