/*
 * Resolves ProgIDs and CLSIDs through the classes registry and creates objects from in-process
 * libraries. CLSIDFromProgID follows CurVer links to a ProgID with a CLSID. InprocServerPath maps
 * a CLSID to its library path, which ComponentLibrary loads. The library's getClassObject gives
 * the class factory that CoCreateInstance uses.
 */
#include "platform/com/create.h"

#include "platform/com/class_factory.h"
#include "platform/com/component_library.h"
#include "platform/com/registry.h"

namespace com {
namespace {

// Version-independent ProgIDs name their current version in CurVer; a chain
// longer than this is a loop.
constexpr int kMaxCurVerSteps = 8;

}  // namespace

HRESULT CLSIDFromProgID(std::string_view progId, CLSID* clsid) {
  if (!clsid) return E_POINTER;
  // A backslash would let the name reach into other registry subkeys, so it is refused.
  if (progId.empty() || progId.find('\\') != std::string_view::npos) return CO_E_CLASSSTRING;
  const RegistryTree registry = Registry().Read();
  std::string key(progId);
  // Up to nine keys are tried: the ProgID and eight CurVer hops. For example, "App.Thing" has no
  // CLSID, its CurVer "App.Thing.2" has one, and that CLSID is returned.
  for (int step = 0; step <= kMaxCurVerSteps; ++step) {
    if (auto text = registry.QueryValue(key + "\\CLSID")) return CLSIDFromString(*text, clsid);
    auto current = registry.QueryValue(key + "\\CurVer");
    // An empty CurVer, or one with a backslash, ends the search with CO_E_CLASSSTRING.
    if (!current || current->empty() || current->find('\\') != std::string::npos) break;
    key = *current;
  }
  return CO_E_CLASSSTRING;
}

std::string InprocServerPath(REFCLSID clsid) {
  return Registry().QueryValue("CLSID\\" + GuidToString(clsid) + "\\InprocServer32").value_or(std::string());
}

void LoadServerInAdvance(std::string_view progId) {
  CLSID clsid;
  if (FAILED(CLSIDFromProgID(progId, &clsid))) return;
  const std::string path = InprocServerPath(clsid);
  if (!path.empty()) ComponentLibrary::Load(path);
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD clsContext, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // Only in-process servers are supported; any context without that bit reports the class as not
  // registered.
  if (!(clsContext & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  const std::string path = InprocServerPath(clsid);
  if (path.empty()) return REGDB_E_CLASSNOTREG;
  const ComponentLibrary* library = ComponentLibrary::Load(path);
  if (!library) return CO_E_DLLNOTFOUND;
  if (!library->getClassObject) return CO_E_ERRORINDLL;
  return library->getClassObject(clsid, riid, ppv);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD clsContext, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  ComPtr<IClassFactory> factory;
  if (HRESULT hr = CoGetClassObject(clsid, clsContext, IClassFactory::iid, factory.PutVoid()); FAILED(hr)) return hr;
  return factory->CreateInstance(outer, riid, ppv);
}

}  // namespace com
