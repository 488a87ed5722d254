// IDispatch implemented from an interface's type information. The object
// supplies InvokeMember; Invoke has by then found the member, checked the call
// (method call, no named arguments, the right number of arguments, each one of
// the member's type) and turned the arguments back into declaration order.
//
//   class Counter : public DispatchImpl<ICounter> {
//    public:
//     Counter() : DispatchImpl(kCounterInfo) {}
//     HRESULT InvokeMember(const MemberInfo& member, DispArgs& args, VARIANT* result) override {
//       switch (member.dispid) {
//         case 1: Add(args.Long(0)); return S_OK;
//         case 2: args.SetString(1, Name(args.String(0))); return S_OK;
//       }
//       return DISP_E_MEMBERNOTFOUND;
//     }
//   };
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/type_info.h"

#include <string>
#include <vector>

namespace com {

// The arguments of one call, in declaration order, already checked against
// the member's parameter types. Inputs are read with String/Long; outputs are
// written with SetString/SetLong (the old string of an output is freed).
class DispArgs {
 public:
  // Checks `params` against `member`. On a failure returns the error and, for a
  // wrong type, the index of the offending argument in rgvarg (reverse order)
  // in *argErr.
  static HRESULT Bind(const MemberInfo& member, const DISPPARAMS* params, DispArgs* out, UINT* argErr);

  UINT count() const { return static_cast<UINT>(args_.size()); }
  std::string String(UINT index) const;
  LONG Long(UINT index) const;
  void SetString(UINT index, std::string_view utf8);
  void SetLong(UINT index, LONG value);
  // What an output holds on entry (the caller's value, kept when nothing is
  // written).
  std::string OutString(UINT index) const;
  LONG OutLong(UINT index) const;

 private:
  struct Arg {
    VARTYPE type = VT_EMPTY;  // as declared
    std::string text;         // an input string
    LONG number = 0;          // an input number
    BSTR* outString = nullptr;
    LONG* outLong = nullptr;
  };
  std::vector<Arg> args_;
};

// Every step of IDispatch::Invoke but the call itself.
using MemberHandler = HRESULT (*)(void* object, const MemberInfo& member, DispArgs& args, VARIANT* result);
HRESULT InvokeFromTypeInfo(const InterfaceInfo& info, DISPID dispid, REFIID riid, WORD flags, DISPPARAMS* params,
                           VARIANT* result, UINT* argErr, void* object, MemberHandler handler);

template <class Interface>
class DispatchImpl : public Interface {
 public:
  explicit DispatchImpl(const InterfaceInfo& info, WORD majorVersion = 1, WORD minorVersion = 0)
      : info_(info), majorVersion_(majorVersion), minorVersion_(minorVersion) {}

  HRESULT GetTypeInfoCount(UINT* pctinfo) override {
    if (!pctinfo) return E_POINTER;
    *pctinfo = 1;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT iTInfo, LCID, ITypeInfo** ppTInfo) override {
    if (!ppTInfo) return E_POINTER;
    *ppTInfo = nullptr;
    if (iTInfo != 0) return DISP_E_BADINDEX;
    return CreateTypeInfo(info_, majorVersion_, minorVersion_, ppTInfo);
  }
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) override {
    if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    return com::GetIDsOfNames(info_, rgszNames, cNames, rgDispId);
  }
  HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID, WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult,
                 EXCEPINFO*, UINT* puArgErr) override {
    return InvokeFromTypeInfo(info_, dispIdMember, riid, wFlags, pDispParams, pVarResult, puArgErr, this,
                              [](void* self, const MemberInfo& member, DispArgs& args, VARIANT* result) {
                                return static_cast<DispatchImpl*>(self)->InvokeMember(member, args, result);
                              });
  }

  const InterfaceInfo& interfaceInfo() const { return info_; }

 protected:
  // The call itself, with checked arguments in declaration order.
  virtual HRESULT InvokeMember(const MemberInfo& member, DispArgs& args, VARIANT* result) = 0;

 private:
  const InterfaceInfo& info_;
  WORD majorVersion_;
  WORD minorVersion_;
};

}  // namespace com
