// IDispatch: late-bound calls by DISPID. Arguments arrive in DISPPARAMS in
// reverse order (the last parameter first); out parameters are VT_BYREF.
#pragma once

#include "platform/com/bstr.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"

namespace com {

using DISPID = LONG;
using MEMBERID = DISPID;

// -1 is what GetIDsOfNames gives for a name it does not know.
constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_VALUE = 0;
// -3 is the DISPID that names the new value in a property put's named arguments.
constexpr DISPID DISPID_PROPERTYPUT = -3;
constexpr MEMBERID MEMBERID_NIL = DISPID_UNKNOWN;

// These are bit flags; a caller may combine them, for example METHOD|PROPERTYGET gives 3.
constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;

struct DISPPARAMS {
  VARIANTARG* rgvarg = nullptr;
  DISPID* rgdispidNamedArgs = nullptr;
  // cNamedArgs counts the first entries of rgvarg that rgdispidNamedArgs names; cArgs counts all
  // of them.
  UINT cArgs = 0;
  UINT cNamedArgs = 0;
};

struct EXCEPINFO {
  WORD wCode = 0;
  WORD wReserved = 0;
  BSTR bstrSource = nullptr;
  BSTR bstrDescription = nullptr;
  BSTR bstrHelpFile = nullptr;
  DWORD dwHelpContext = 0;
  void* pvReserved = nullptr;
  void* pfnDeferredFillIn = nullptr;
  // By the IDispatch rules, an error is given by either wCode or scode, and only one of them is
  // nonzero.
  HRESULT scode = 0;
};

struct ITypeInfo;

struct IDispatch : IUnknown {
  static constexpr IID iid = MakeGuid("{00020400-0000-0000-C000-000000000046}");

  virtual HRESULT GetTypeInfoCount(UINT* pctinfo) = 0;
  virtual HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) = 0;
  // rgszNames[0] is the member name; later names are its parameters.
  virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                                DISPID* rgDispId) = 0;
  virtual HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                         VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) = 0;
};

inline constexpr const IID& IID_IDispatch = IDispatch::iid;

}  // namespace com
