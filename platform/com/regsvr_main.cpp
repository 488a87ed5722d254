// regsvr [-u] [-s] library: registers (or with -u unregisters) a component
// library by calling its DllRegisterServer (or DllUnregisterServer).
// Exit codes: 0 done, 1 wrong arguments, 3 library not loadable, 4 export
// missing, 5 the export failed. -s drops the success message; failures are
// always reported on standard error.
#include "platform/com/component_library.h"
#include "platform/com/hresult.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int Usage() {
  std::fprintf(stderr, "usage: regsvr [-u] [-s] path/to/library.so\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  bool unregister = false;
  bool silent = false;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-u") == 0) {
      unregister = true;
    } else if (std::strcmp(argv[i], "-s") == 0) {
      silent = true;
    } else if (argv[i][0] == '-' || path) {
      return Usage();
    } else {
      path = argv[i];
    }
  }
  if (!path) return Usage();

  std::string error;
  const com::ComponentLibrary* library = com::ComponentLibrary::Load(path, &error);
  if (!library) {
    std::fprintf(stderr, "regsvr: cannot load %s: %s\n", path, error.c_str());
    return 3;
  }
  const char* exportName = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  const auto function = unregister ? library->unregisterServer : library->registerServer;
  if (!function) {
    std::fprintf(stderr, "regsvr: %s does not export %s\n", library->path().c_str(), exportName);
    return 4;
  }
  const com::HRESULT hr = function();
  if (com::FAILED(hr)) {
    std::fprintf(stderr, "regsvr: %s in %s failed: %s\n", exportName, library->path().c_str(),
                 com::HResultText(hr).c_str());
    return 5;
  }
  if (!silent) std::printf("regsvr: %s in %s succeeded.\n", exportName, library->path().c_str());
  return 0;
}
