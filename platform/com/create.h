// Finding and creating classes through the classes registry:
// ProgID -> CLSID (HKCR\<ProgID>\CLSID, else through HKCR\<ProgID>\CurVer), and
// CLSID -> library (HKCR\CLSID\{...}\InprocServer32), whose DllGetClassObject
// gives the class factory that creates the object.
#pragma once

#include "platform/com/com_ptr.h"
#include "platform/com/guid.h"
#include "platform/com/hresult.h"

#include <string>
#include <string_view>

namespace com {

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_ALL = 0x17;

// CO_E_CLASSSTRING when the ProgID is not registered (or its CLSID text is
// malformed).
HRESULT CLSIDFromProgID(std::string_view progId, CLSID* clsid);

// REGDB_E_CLASSNOTREG when the class or its InprocServer32 is not registered,
// CO_E_DLLNOTFOUND when the library cannot be loaded, CO_E_ERRORINDLL when it
// lacks DllGetClassObject; otherwise what the library answers.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD clsContext, REFIID riid, void** ppv);
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD clsContext, REFIID riid, void** ppv);

template <class T>
HRESULT CoCreateInstance(REFCLSID clsid, ComPtr<T>* out) {
  return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, T::iid, out->PutVoid());
}

// The library registered for a class (its InprocServer32 path), or "".
std::string InprocServerPath(REFCLSID clsid);

// Loads the library registered for the class of `progId` ahead of its first
// creation, on the calling thread (any thread), so that the creation finds it
// loaded; a creation that comes while the load runs waits for it. Reports
// nothing: whatever is missing or fails here, the creation meets again and
// answers as it always does.
void LoadServerInAdvance(std::string_view progId);

}  // namespace com
