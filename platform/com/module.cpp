#include "platform/com/module.h"

#include <dlfcn.h>

#include <climits>
#include <cstdlib>

namespace com {

Module& ThisModule() {
  static Module module;
  return module;
}

std::string Module::FileName() const {
  // The object file that holds this module object is the library (or program)
  // it belongs to.
  Dl_info info{};
  if (dladdr(static_cast<const void*>(this), &info) == 0 || info.dli_fname == nullptr) return {};
  char resolved[PATH_MAX];
  if (realpath(info.dli_fname, resolved) == nullptr) return info.dli_fname;
  return resolved;
}

}  // namespace com
