/*
 * Writes and deletes the registry keys that describe a type library and its interfaces, each time
 * in one Update call on the given Registry. Both directions build their key paths from the same
 * helpers and the same version text, so unregistering looks for the keys that registering wrote.
 */
#include "platform/com/typelib_registration.h"

namespace com {
namespace {

// The marshaler every dual and dispatch interface names.
constexpr GUID kDispatchProxyStub = MakeGuid("{00020424-0000-0000-C000-000000000046}");

std::string LibKey(const TypeLibInfo& lib) { return "TypeLib\\" + GuidToString(lib.libid); }
std::string InterfaceKey(const InterfaceInfo& info) { return "Interface\\" + GuidToString(info.iid); }

}  // namespace

std::string TypeLibVersionText(const TypeLibInfo& lib) {
  // Major 2 and minor 5 give "2.5"; the same text names the version key and the Version value
  // under each interface's TypeLib key.
  return std::to_string(lib.majorVersion) + "." + std::to_string(lib.minorVersion);
}

HRESULT RegisterTypeLib(const TypeLibInfo& lib, const std::string& libraryPath, const std::string& helpDir,
                        Registry registry) {
  const std::string version = LibKey(lib) + "\\" + TypeLibVersionText(lib);
  const bool written = registry.Update([&](RegistryTree& tree) {
    tree.SetValue(version, "", lib.helpString);
    tree.SetValue(version + "\\0\\linux64", "", libraryPath);
    tree.SetValue(version + "\\FLAGS", "", "0");
    tree.SetValue(version + "\\HELPDIR", "", helpDir);
    for (const InterfaceInfo& info : lib.interfaces) {
      const std::string key = InterfaceKey(info);
      tree.SetValue(key, "", info.name);
      // Both proxy-stub values name the same dispatch marshaler.
      tree.SetValue(key + "\\ProxyStubClsid", "", GuidToString(kDispatchProxyStub));
      tree.SetValue(key + "\\ProxyStubClsid32", "", GuidToString(kDispatchProxyStub));
      tree.SetValue(key + "\\TypeLib", "", GuidToString(lib.libid));
      tree.SetValue(key + "\\TypeLib", "Version", TypeLibVersionText(lib));
    }
    return true;
  });
  // A failed Update is reported as a registry write error.
  return written ? S_OK : REGDB_E_WRITEREGDB;
}

HRESULT UnRegisterTypeLib(const TypeLibInfo& lib, Registry registry) {
  // Set inside the callback, so that a missing version key can be told apart from a failed write.
  bool registered = false;
  const bool written = registry.Update([&](RegistryTree& tree) {
    const std::string libKey = LibKey(lib);
    registered = tree.DeleteTree(libKey + "\\" + TypeLibVersionText(lib));
    // Returning early here deletes nothing else when the version key was not found.
    if (!registered) return false;
    // The library key is removed only when no other version is left: with 1.0 and 2.0 registered,
    // removing 1.0 leaves the 2.0 key in place.
    if (!tree.HasSubkeys(libKey)) tree.DeleteTree(libKey);
    for (const InterfaceInfo& info : lib.interfaces) tree.DeleteTree(InterfaceKey(info));
    return true;
  });
  if (!registered) return TYPE_E_LIBNOTREGISTERED;
  return written ? S_OK : REGDB_E_WRITEREGDB;
}

}  // namespace com
