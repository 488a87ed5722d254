// A component library loaded into the process, with its four exports. A
// library is loaded once per process and stays loaded (its objects and threads
// may outlive any one caller).
#pragma once

#include "platform/com/exports.h"

#include <string>
#include <utility>

namespace com {

class ComponentLibrary {
 public:
  // Loads the library at `path` (or finds it loaded). Null, with the reason in
  // *error, when it cannot be loaded.
  static const ComponentLibrary* Load(const std::string& path, std::string* error = nullptr);

  const std::string& path() const { return path_; }

  // Null when the library does not export the function.
  DllCanUnloadNowFn canUnloadNow = nullptr;
  DllGetClassObjectFn getClassObject = nullptr;
  DllRegisterServerFn registerServer = nullptr;
  DllUnregisterServerFn unregisterServer = nullptr;

  // The library's DllCanUnloadNow (S_FALSE when it has none).
  HRESULT CanUnloadNow() const;

  explicit ComponentLibrary(std::string path) : path_(std::move(path)) {}

 private:
  std::string path_;
};

}  // namespace com
