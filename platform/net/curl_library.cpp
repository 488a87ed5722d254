#include "platform/net/curl_library.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>

namespace net::detail {
namespace {

std::atomic<const char*> g_library{kCurlLibrary};

template <class Call>
bool Find(void* library, const char* name, Call* call) {
  *call = reinterpret_cast<Call>(::dlsym(library, name));
  return *call != nullptr;
}

bool FindAll(void* library, CurlCalls* calls) {
  return Find(library, "curl_global_init", &calls->globalInit) && Find(library, "curl_free", &calls->free) &&
         Find(library, "curl_url", &calls->url) && Find(library, "curl_url_set", &calls->urlSet) &&
         Find(library, "curl_url_get", &calls->urlGet) && Find(library, "curl_url_cleanup", &calls->urlCleanup) &&
         Find(library, "curl_slist_append", &calls->slistAppend) &&
         Find(library, "curl_slist_free_all", &calls->slistFreeAll) &&
         Find(library, "curl_easy_init", &calls->easyInit) && Find(library, "curl_easy_setopt", &calls->easySetopt) &&
         Find(library, "curl_easy_getinfo", &calls->easyGetinfo) &&
         Find(library, "curl_easy_pause", &calls->easyPause) &&
         Find(library, "curl_easy_cleanup", &calls->easyCleanup) &&
         Find(library, "curl_multi_init", &calls->multiInit) &&
         Find(library, "curl_multi_add_handle", &calls->multiAddHandle) &&
         Find(library, "curl_multi_remove_handle", &calls->multiRemoveHandle) &&
         Find(library, "curl_multi_perform", &calls->multiPerform) &&
         Find(library, "curl_multi_info_read", &calls->multiInfoRead) &&
         Find(library, "curl_multi_poll", &calls->multiPoll) &&
         Find(library, "curl_multi_cleanup", &calls->multiCleanup);
}

}  // namespace

bool LoadCurlCalls(const char* library, CurlCalls* calls, std::string* error) {
  // Bound at once: a missing symbol shows here, not in the middle of a request.
  void* handle = ::dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    *error = ::dlerror();
    return false;
  }
  CurlCalls found;
  if (FindAll(handle, &found)) {
    *calls = found;
    return true;
  }
  *error = ::dlerror();
  ::dlclose(handle);
  return false;
}

const CurlCalls* Curl() {
  static const CurlCalls* const calls = [] {
    static CurlCalls loaded;
    std::string error;
    if (!LoadCurlCalls(g_library.load(), &loaded, &error)) {
      // The sessions that fail for it only answer null; this is the one
      // place that says why.
      std::fprintf(stderr, "Tolvarine: HTTP sessions cannot open: %s\n", error.c_str());
      return static_cast<const CurlCalls*>(nullptr);
    }
    loaded.globalInit(CURL_GLOBAL_DEFAULT);
    return static_cast<const CurlCalls*>(&loaded);
  }();
  return calls;
}

void LoadCurlFrom(const char* library) { g_library.store(library); }

}  // namespace net::detail
