// The final class of a component object: ComObject<T> adds reference counting
// to a class T that implements its interfaces and answers
// `HRESULT InternalQueryInterface(REFIID, void**)` (usually through
// QueryInterfaceOf). It counts itself in the module of the library it lives in,
// so the library stays loaded while it exists. A class may define
// FinalRelease(), which runs once, just before the object is deleted.
//
//   class Widget : public IWidget {
//    public:
//     HRESULT InternalQueryInterface(REFIID riid, void** ppv) {
//       return QueryInterfaceOf<IWidget>(this, riid, ppv);
//     }
//     ...
//   };
//   auto widget = MakeObject<Widget>();  // ComPtr<ComObject<Widget>>
//
// (A class with several interfaces has several IUnknown bases; only the final
// ComObject<T> names AddRef/Release/QueryInterface without ambiguity, so
// references to the concrete class are ComPtr<ComObject<T>>.)
#pragma once

#include "platform/com/com_ptr.h"
#include "platform/com/module.h"

#include <atomic>
#include <utility>

namespace com {

template <class T>
class ComObject final : public T {
 public:
  template <class... Args>
  explicit ComObject(Args&&... args) : T(std::forward<Args>(args)...) {
    ThisModule().ObjectCreated();
  }
  ~ComObject() override { ThisModule().ObjectDestroyed(); }

  HRESULT QueryInterface(REFIID riid, void** ppv) override { return this->InternalQueryInterface(riid, ppv); }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) {
      // References taken and dropped while the object ends must not end it twice.
      refs_ = kEnding;
      if constexpr (requires(T& t) { t.FinalRelease(); }) this->FinalRelease();
      delete this;
    }
    return left;
  }

 private:
  static constexpr ULONG kEnding = 1u << 30;
  std::atomic<ULONG> refs_{0};
};

// Creates an object and hands out the first reference.
template <class T, class... Args>
ComPtr<ComObject<T>> MakeObject(Args&&... args) {
  return ComPtr<ComObject<T>>(new ComObject<T>(std::forward<Args>(args)...));
}

// Creates an object and asks it for `riid` (the class-factory path). The object
// goes again when it does not answer for that interface.
template <class T, class... Args>
HRESULT CreateObjectFor(REFIID riid, void** ppv, Args&&... args) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  auto object = MakeObject<T>(std::forward<Args>(args)...);
  return object->QueryInterface(riid, ppv);
}

}  // namespace com
