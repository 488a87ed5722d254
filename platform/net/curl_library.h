// libcurl, loaded the first time an HTTP session opens (or earlier, on a
// thread of the caller's choosing, through LoadHttpLibraryAhead) rather than
// with the program: a process that never makes an HTTP request (a track being
// finished) never maps it and the many libraries it pulls in, and the
// program's window thread never waits for it. Only its headers are used at
// build time.
#pragma once

#include <curl/curl.h>

#include <string>

namespace net::detail {

// The calls the HTTP session makes into libcurl.
struct CurlCalls {
  decltype(&curl_global_init) globalInit = nullptr;
  decltype(&curl_free) free = nullptr;
  decltype(&curl_url) url = nullptr;
  decltype(&curl_url_set) urlSet = nullptr;
  decltype(&curl_url_get) urlGet = nullptr;
  decltype(&curl_url_cleanup) urlCleanup = nullptr;
  decltype(&curl_slist_append) slistAppend = nullptr;
  decltype(&curl_slist_free_all) slistFreeAll = nullptr;
  decltype(&curl_easy_init) easyInit = nullptr;
  decltype(&curl_easy_setopt) easySetopt = nullptr;
  decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
  decltype(&curl_easy_pause) easyPause = nullptr;
  decltype(&curl_easy_cleanup) easyCleanup = nullptr;
  decltype(&curl_multi_init) multiInit = nullptr;
  decltype(&curl_multi_add_handle) multiAddHandle = nullptr;
  decltype(&curl_multi_remove_handle) multiRemoveHandle = nullptr;
  decltype(&curl_multi_perform) multiPerform = nullptr;
  decltype(&curl_multi_info_read) multiInfoRead = nullptr;
  decltype(&curl_multi_poll) multiPoll = nullptr;
  decltype(&curl_multi_cleanup) multiCleanup = nullptr;
};

// The library the HTTP session loads: libcurl's soname, unchanged since its
// ABI of 2006.
inline constexpr char kCurlLibrary[] = "libcurl.so.4";

// Loads `library` (a file name or path, as dlopen takes it) and fills in every
// call from it. False, with nothing kept loaded and `*error` saying what is
// missing, when the library or one of the calls cannot be found.
bool LoadCurlCalls(const char* library, CurlCalls* calls, std::string* error);

// The calls from libcurl, loaded and globally initialised on the first use
// (from any thread) and kept for the life of the process. Null when the
// library cannot be loaded; why is written to the standard error once.
const CurlCalls* Curl();

// For tests, in a process of their own: the library Curl() loads instead of
// kCurlLibrary. Has an effect only before the first Curl().
void LoadCurlFrom(const char* library);

}  // namespace net::detail
