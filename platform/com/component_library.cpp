/*
 * Loads component libraries with dlopen, keyed by canonical path, so any path naming the same file
 * yields the one ComponentLibrary. Its four exports are looked up once, at load.
 */
#include "platform/com/component_library.h"

#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

namespace com {
namespace {

std::mutex g_mutex;

// Loaded libraries by resolved path; never unloaded.
std::map<std::string, std::unique_ptr<ComponentLibrary>>& Libraries() {
  // The map is allocated and never deleted, so it is not destroyed at exit and the pointers handed
  // out stay valid.
  static auto* libraries = new std::map<std::string, std::unique_ptr<ComponentLibrary>>();
  return *libraries;
}

template <class Fn>
Fn Symbol(void* handle, const char* name) {
  return reinterpret_cast<Fn>(dlsym(handle, name));
}

}  // namespace

const ComponentLibrary* ComponentLibrary::Load(const std::string& path, std::string* error) {
  char resolved[PATH_MAX];
  // realpath also fails for a missing file, so that case is reported here rather than by dlopen.
  if (path.empty() || realpath(path.c_str(), resolved) == nullptr) {
    if (error) *error = "no library at '" + path + "'";
    return nullptr;
  }
  std::lock_guard lock(g_mutex);
  auto found = Libraries().find(resolved);
  if (found != Libraries().end()) return found->second.get();

  // RTLD_NOW resolves every symbol at load, so unresolved dependencies fail here; RTLD_LOCAL keeps
  // the library's symbols out of later lookups by other libraries.
  void* handle = dlopen(resolved, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    if (error) *error = dlerror();
    return nullptr;
  }
  auto library = std::make_unique<ComponentLibrary>(resolved);
  library->canUnloadNow = Symbol<DllCanUnloadNowFn>(handle, "DllCanUnloadNow");
  library->getClassObject = Symbol<DllGetClassObjectFn>(handle, "DllGetClassObject");
  library->registerServer = Symbol<DllRegisterServerFn>(handle, "DllRegisterServer");
  library->unregisterServer = Symbol<DllUnregisterServerFn>(handle, "DllUnregisterServer");
  return Libraries().emplace(resolved, std::move(library)).first->second.get();
}

HRESULT ComponentLibrary::CanUnloadNow() const { return canUnloadNow ? canUnloadNow() : S_FALSE; }

}  // namespace com
