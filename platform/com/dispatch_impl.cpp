/*
 * Turns an IDispatch::Invoke call into a call on a typed handler. InvokeFromTypeInfo finds the
 * member by DISPID and Bind checks the arguments against the member's declared parameters. The
 * result is a DispArgs held in declared order. String and number inputs are converted copies.
 * By-reference outputs keep pointers into the caller's VARIANTs, so SetString and SetLong write
 * straight back to the caller.
 */
#include "platform/com/dispatch_impl.h"

namespace com {
namespace {

// Reads one argument as its declared type; DISP_E_TYPEMISMATCH when it
// cannot be taken as that type.
HRESULT BindOne(VARTYPE declared, VARIANT& given, std::string* text, LONG* number, BSTR** outString,
                LONG** outLong) {
  switch (declared) {
    case VT_BSTR:
    case VT_I4: {
      // Inputs are converted as the caller's language would: 5 for "5" and back.
      Variant converted;
      // A string "5" declared VT_I4 gives 5, and 5 declared VT_BSTR gives "5"; anything that
      // cannot convert fails.
      if (FAILED(VariantChangeType(&converted, &given, 0, declared))) return DISP_E_TYPEMISMATCH;
      if (declared == VT_BSTR) {
        *text = Utf8FromBstr(converted.bstrVal);
      } else {
        *number = converted.lVal;
      }
      return S_OK;
    }
    // By-reference arguments are not converted: the caller must pass exactly this type with a
    // non-null pointer.
    case VT_BSTR | VT_BYREF:
      if (given.vt != (VT_BSTR | VT_BYREF) || !given.pbstrVal) return DISP_E_TYPEMISMATCH;
      *outString = given.pbstrVal;
      return S_OK;
    case VT_I4 | VT_BYREF:
      if (given.vt != (VT_I4 | VT_BYREF) || !given.plVal) return DISP_E_TYPEMISMATCH;
      *outLong = given.plVal;
      return S_OK;
    default: return DISP_E_BADVARTYPE;
  }
}

}  // namespace

HRESULT DispArgs::Bind(const MemberInfo& member, const DISPPARAMS* params, DispArgs* out, UINT* argErr) {
  static const DISPPARAMS kNoArguments;
  // A null DISPPARAMS is treated as no arguments at all.
  if (!params) params = &kNoArguments;
  if (params->cNamedArgs != 0) return DISP_E_NONAMEDARGS;
  if (params->cArgs != member.params.size()) return DISP_E_BADPARAMCOUNT;
  if (params->cArgs != 0 && !params->rgvarg) return E_INVALIDARG;
  out->args_.assign(params->cArgs, Arg{});
  for (UINT i = 0; i < params->cArgs; ++i) {
    // rgvarg holds the last parameter first.
    const UINT position = params->cArgs - 1 - i;
    Arg& arg = out->args_[i];
    arg.type = member.params[i].type;
    const HRESULT hr = BindOne(arg.type, params->rgvarg[position], &arg.text, &arg.number, &arg.outString,
                               &arg.outLong);
    if (FAILED(hr)) {
      // argErr reports the index in rgvarg, not the declared position.
      if (argErr) *argErr = position;
      // On failure nothing stays bound, so accessors return only empty values.
      out->args_.clear();
      return hr;
    }
  }
  return S_OK;
}

std::string DispArgs::String(UINT index) const {
  return index < args_.size() && args_[index].type == VT_BSTR ? args_[index].text : std::string();
}

LONG DispArgs::Long(UINT index) const {
  return index < args_.size() && args_[index].type == VT_I4 ? args_[index].number : 0;
}

void DispArgs::SetString(UINT index, std::string_view utf8) {
  if (index >= args_.size() || !args_[index].outString) return;
  BSTR* slot = args_[index].outString;
  // Frees the caller's old string before storing the new one, so the slot owns exactly one BSTR.
  SysFreeString(*slot);
  *slot = BstrFromUtf8(utf8);
}

void DispArgs::SetLong(UINT index, LONG value) {
  if (index < args_.size() && args_[index].outLong) *args_[index].outLong = value;
}

std::string DispArgs::OutString(UINT index) const {
  return index < args_.size() && args_[index].outString ? Utf8FromBstr(*args_[index].outString) : std::string();
}

LONG DispArgs::OutLong(UINT index) const {
  return index < args_.size() && args_[index].outLong ? *args_[index].outLong : 0;
}

HRESULT InvokeFromTypeInfo(const InterfaceInfo& info, DISPID dispid, REFIID riid, WORD flags, DISPPARAMS* params,
                           VARIANT* result, UINT* argErr, void* object, MemberHandler handler) {
  // Only IID_NULL is accepted, as IDispatch requires.
  if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  const MemberInfo* member = info.FindMember(dispid);
  // Only calls with the DISPATCH_METHOD bit reach members; a property get alone is reported as not
  // found.
  if (!member || !(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
  DispArgs args;
  if (HRESULT hr = DispArgs::Bind(*member, params, &args, argErr); FAILED(hr)) return hr;
  // The result is initialised only after binding succeeds, just before the handler fills it.
  if (result) VariantInit(result);
  return handler(object, *member, args, result);
}

}  // namespace com
