/*
 * Wraps dlopen, dlsym and dlclose, keeping the loader's most recent error text for Error().
 */
#include "platform/win/loaded_library.h"

#include <dlfcn.h>

namespace win {

namespace {

std::string LoaderError() {
  const char* said = ::dlerror();
  return said ? said : "unknown error";
}

}  // namespace

// RTLD_LOCAL keeps the library's symbols out of the global namespace; on failure the reason is
// stored at once.
LoadedLibrary::LoadedLibrary(const char* library) : handle_(::dlopen(library, RTLD_NOW | RTLD_LOCAL)) {
  if (!handle_) error_ = LoaderError();
}

LoadedLibrary::~LoadedLibrary() {
  if (handle_ && !kept_) ::dlclose(handle_);
}

void* LoadedLibrary::Symbol(const char* name) {
  if (!handle_) return nullptr;
  void* symbol = ::dlsym(handle_, name);
  if (!symbol) error_ = LoaderError();
  return symbol;
}

}  // namespace win
