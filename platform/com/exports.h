// The four functions a component library exports, as plain C symbols. A
// library defines them (including this header keeps them visible even when
// the library hides its other symbols); the loader finds them by these names.
#pragma once

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

#define COM_EXPORT extern "C" __attribute__((visibility("default")))

COM_EXPORT com::HRESULT DllCanUnloadNow();
COM_EXPORT com::HRESULT DllGetClassObject(const com::CLSID& clsid, const com::IID& iid, void** ppv);
COM_EXPORT com::HRESULT DllRegisterServer();
COM_EXPORT com::HRESULT DllUnregisterServer();

namespace com {

using DllCanUnloadNowFn = HRESULT (*)();
using DllGetClassObjectFn = HRESULT (*)(const CLSID&, const IID&, void**);
using DllRegisterServerFn = HRESULT (*)();
using DllUnregisterServerFn = HRESULT (*)();

}  // namespace com
