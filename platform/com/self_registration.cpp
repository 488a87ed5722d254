/*
 * Implements server self-registration. The registry script runs first with the module path as the
 * MODULE replacement, and only when it succeeds is the type library registered or unregistered.
 * Both directions return E_UNEXPECTED, before touching the registry, when the module reports no
 * file name.
 */
#include "platform/com/self_registration.h"

#include "platform/com/registrar.h"
#include "platform/com/typelib_registration.h"

#include <filesystem>

namespace com {
namespace {

Registrar MakeRegistrar(const ServerRegistration& server, const std::string& modulePath) {
  Registrar registrar;
  for (const auto& [name, value] : server.replacements) registrar.AddReplacement(name, value);
  registrar.AddReplacement("MODULE", modulePath);
  return registrar;
}

}  // namespace

HRESULT RegisterServer(const ServerRegistration& server, const Module& module) {
  const std::string modulePath = module.FileName();
  if (modulePath.empty()) return E_UNEXPECTED;
  if (HRESULT hr = MakeRegistrar(server, modulePath).Register(server.script); FAILED(hr)) return hr;
  if (!server.typeLib) return S_OK;
  // The help directory given for the type library is the folder holding the module, e.g. /opt/lib
  // for /opt/lib/x.so.
  const std::string helpDir = std::filesystem::path(modulePath).parent_path().string();
  return RegisterTypeLib(*server.typeLib, modulePath, helpDir);
}

HRESULT UnregisterServer(const ServerRegistration& server, const Module& module) {
  const std::string modulePath = module.FileName();
  if (modulePath.empty()) return E_UNEXPECTED;
  if (HRESULT hr = MakeRegistrar(server, modulePath).Unregister(server.script); FAILED(hr)) return hr;
  if (!server.typeLib) return S_OK;
  // A library that was never recorded has nothing left to remove.
  const HRESULT hr = UnRegisterTypeLib(*server.typeLib);
  return hr == TYPE_E_LIBNOTREGISTERED ? S_OK : hr;
}

}  // namespace com
