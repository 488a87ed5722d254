// IUnknown, and the helper that answers QueryInterface for an object's
// interfaces. Every interface struct carries its identifier as `iid` and, when
// it extends another interface than IUnknown, names that one `base_interface`;
// asking an object for a base interface then finds it through the derived one.
#pragma once

#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/types.h"

namespace com {

struct IUnknown {
  static constexpr IID iid = MakeGuid("{00000000-0000-0000-C000-000000000046}");

  virtual HRESULT QueryInterface(REFIID riid, void** ppv) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  // Objects end through Release, never through delete on an interface.
  virtual ~IUnknown() = default;
};

inline constexpr const IID& IID_IUnknown = IUnknown::iid;

namespace detail {

template <class I>
concept ExtendsInterface = requires { typename I::base_interface; };

// Matches `riid` against I, its base_interface, ... down to IUnknown.
template <class I>
bool AnswerOne(I* asInterface, REFIID riid, void** ppv) {
  if (riid == I::iid) {
    *ppv = asInterface;
    asInterface->AddRef();
    return true;
  }
  if constexpr (ExtendsInterface<I>) {
    using Base = typename I::base_interface;
    return AnswerOne<Base>(static_cast<Base*>(asInterface), riid, ppv);
  } else {
    if (riid != IUnknown::iid) return false;
    *ppv = static_cast<IUnknown*>(asInterface);
    asInterface->AddRef();
    return true;
  }
}

}  // namespace detail

// Answers QueryInterface for the interfaces listed (and the ones they extend,
// IUnknown included, which is taken through the first). On success the object
// is AddRef'd through the interface handed out.
template <class... Interfaces, class Self>
HRESULT QueryInterfaceOf(Self* self, REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  const bool found = (detail::AnswerOne<Interfaces>(static_cast<Interfaces*>(self), riid, ppv) || ...);
  return found ? S_OK : E_NOINTERFACE;
}

}  // namespace com
