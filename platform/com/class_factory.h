// IClassFactory, and the factory of a class T whose objects are ComObject<T>.
#pragma once

#include "platform/com/object.h"
#include "platform/com/unknown.h"

namespace com {

struct IClassFactory : IUnknown {
  static constexpr IID iid = MakeGuid("{00000001-0000-0000-C000-000000000046}");

  virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) = 0;
  virtual HRESULT LockServer(BOOL lock) = 0;
};

inline constexpr const IID& IID_IClassFactory = IClassFactory::iid;

template <class T>
class ClassFactory : public IClassFactory {
 public:
  HRESULT InternalQueryInterface(REFIID riid, void** ppv) {
    return QueryInterfaceOf<IClassFactory>(this, riid, ppv);
  }

  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return CreateObjectFor<T>(riid, ppv);
  }

  HRESULT LockServer(BOOL lock) override {
    if (lock) {
      ThisModule().Lock();
    } else {
      ThisModule().Unlock();
    }
    return S_OK;
  }
};

// What DllGetClassObject does for one class: a new factory for T.
template <class T>
HRESULT GetClassFactory(REFIID riid, void** ppv) {
  return CreateObjectFor<ClassFactory<T>>(riid, ppv);
}

}  // namespace com
