/*
 * Resolves libcurl's entry points at run time into a CurlCalls table, once per process. Curl()
 * loads the library named in g_library on first use, runs libcurl's global initialisation, and
 * caches either the table or null. LoadCurlFrom changes the name only until that first call, and
 * LoadHttpLibraryAhead just triggers the call early.
 */
#include "platform/net/curl_library.h"
#include "platform/net/http_session.h"

#include "platform/win/loaded_library.h"

#include <atomic>
#include <cstdio>

namespace net::detail {
namespace {

// Atomic so that a test can set the name on one thread while Curl() runs on another.
std::atomic<const char*> g_library{kCurlLibrary};

bool FindAll(win::LoadedLibrary& library, CurlCalls* calls) {
  // The && chain stops at the first symbol that cannot be found.
  return library.Find("curl_global_init", &calls->globalInit) && library.Find("curl_free", &calls->free) &&
         library.Find("curl_url", &calls->url) && library.Find("curl_url_set", &calls->urlSet) &&
         library.Find("curl_url_get", &calls->urlGet) && library.Find("curl_url_cleanup", &calls->urlCleanup) &&
         library.Find("curl_slist_append", &calls->slistAppend) &&
         library.Find("curl_slist_free_all", &calls->slistFreeAll) &&
         library.Find("curl_easy_init", &calls->easyInit) && library.Find("curl_easy_setopt", &calls->easySetopt) &&
         library.Find("curl_easy_getinfo", &calls->easyGetinfo) &&
         library.Find("curl_easy_pause", &calls->easyPause) &&
         library.Find("curl_easy_cleanup", &calls->easyCleanup) &&
         library.Find("curl_multi_init", &calls->multiInit) &&
         library.Find("curl_multi_add_handle", &calls->multiAddHandle) &&
         library.Find("curl_multi_remove_handle", &calls->multiRemoveHandle) &&
         library.Find("curl_multi_perform", &calls->multiPerform) &&
         library.Find("curl_multi_info_read", &calls->multiInfoRead) &&
         library.Find("curl_multi_poll", &calls->multiPoll) &&
         library.Find("curl_multi_cleanup", &calls->multiCleanup);
}

}  // namespace

bool LoadCurlCalls(const char* library, CurlCalls* calls, std::string* error) {
  return win::LoadCalls(library, FindAll, calls, error);
}

const CurlCalls* Curl() {
  // A function-local static is initialised once even when several threads call at the same time. A
  // failed load is cached as well, so it is never retried and the message is printed once.
  static const CurlCalls* const calls = [] {
    static CurlCalls loaded;
    std::string error;
    if (!LoadCurlCalls(g_library.load(), &loaded, &error)) {
      // The sessions that fail for it only answer null; this is the one
      // place that says why.
      std::fprintf(stderr, "Tolvarine: HTTP sessions cannot open: %s\n", error.c_str());
      // Both branches cast to the same type, so the lambda has a single return type.
      return static_cast<const CurlCalls*>(nullptr);
    }
    loaded.globalInit(CURL_GLOBAL_DEFAULT);
    return static_cast<const CurlCalls*>(&loaded);
  }();
  return calls;
}

void LoadCurlFrom(const char* library) { g_library.store(library); }

}  // namespace net::detail

namespace net {

void LoadHttpLibraryAhead() {
  // Loaded and initialised once for the process (the library's own start-up
  // included): the first session then finds both done.
  detail::Curl();
}

}  // namespace net
