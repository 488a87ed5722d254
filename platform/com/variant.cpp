/*
 * Implements the VARIANT lifetime and conversion functions. Clearing releases what a variant owns,
 * and copying duplicates strings and AddRefs interfaces. Conversion reads every source as a signed
 * 64-bit number, then range-checks that number into the wanted type. ReadNumber and Dereference
 * are the two readers conversion relies on. A by-reference source is first turned into a plain
 * variant that owns nothing, then converted as usual.
 */
#include "platform/com/variant.h"

#include "platform/com/unknown.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

namespace com {
namespace {

// The number a variant holds, for conversions; false when it holds none.
bool ReadNumber(const VARIANT& v, std::int64_t* out) {
  switch (v.vt) {
    case VT_I4:
    case VT_INT: *out = v.lVal; return true;
    case VT_UI4:
    case VT_UINT: *out = v.ulVal; return true;
    case VT_I2: *out = v.iVal; return true;
    // True reads as -1, matching VARIANT_TRUE, so converting it to text gives "-1".
    case VT_BOOL: *out = v.boolVal ? -1 : 0; return true;
    case VT_BSTR: {
      const std::string text = Utf8FromBstr(v.bstrVal);
      // Only spaces are trimmed, and an empty or all-space string holds no number. from_chars does
      // not take a leading '+', so it is skipped: " +42 " reads as 42, while "4 2" fails because
      // the parse must reach the last non-space.
      std::size_t begin = text.find_first_not_of(' ');
      std::size_t end = text.find_last_not_of(' ');
      if (begin == std::string::npos) return false;
      const char* first = text.data() + begin;
      const char* last = text.data() + end + 1;
      if (*first == '+') ++first;
      auto [ptr, ec] = std::from_chars(first, last, *out);
      return ec == std::errc() && ptr == last;
    }
    default: return false;
  }
}

// The value a reference points to, as a variant that owns nothing.
bool Dereference(const VARIANT& v, VARIANT* inner) {
  if (!v.byref) return false;
  switch (v.vt) {
    // The pointer copied into inner is not owned by it, so inner must not be cleared.
    case VT_I4 | VT_BYREF: inner->vt = VT_I4, inner->lVal = *v.plVal; return true;
    case VT_BSTR | VT_BYREF: inner->vt = VT_BSTR, inner->bstrVal = *v.pbstrVal; return true;
    default: return false;
  }
}

bool InRange(std::int64_t value, std::int64_t low, std::int64_t high) { return value >= low && value <= high; }

}  // namespace

void VariantInit(VARIANT* v) {
  v->vt = VT_EMPTY;
  v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
}

HRESULT VariantClear(VARIANT* v) {
  if (!v) return E_INVALIDARG;
  switch (v->vt) {
    case VT_BSTR: SysFreeString(v->bstrVal); break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
      if (v->punkVal) v->punkVal->Release();
      break;
    default: break;  // numbers and references own nothing
  }
  // Resetting to VT_EMPTY makes a second clear do nothing.
  VariantInit(v);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) {
  if (!dest || !src) return E_INVALIDARG;
  // For the same object, returning early keeps the source from being cleared before it is read.
  if (dest == src) return S_OK;
  // The copy is finished before dest is cleared, so dest stays as it was when the string cannot be
  // allocated.
  VARIANT copy = *src;
  if (src->vt == VT_BSTR && src->bstrVal) {
    copy.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
    if (!copy.bstrVal) return E_OUTOFMEMORY;
  } else if ((src->vt == VT_UNKNOWN || src->vt == VT_DISPATCH) && src->punkVal) {
    src->punkVal->AddRef();
  }
  VariantClear(dest);
  *dest = copy;
  return S_OK;
}

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, WORD, VARTYPE vt) {
  if (!dest || !src) return E_INVALIDARG;
  if (src->vt & VT_BYREF) {
    VARIANT inner;
    if (!Dereference(*src, &inner)) return DISP_E_TYPEMISMATCH;
    return VariantChangeType(dest, &inner, 0, vt);
  }
  // Equal types make a deep copy. A by-reference string reaches this point after dereferencing, so
  // dest gets its own duplicate.
  if (src->vt == vt) return VariantCopy(dest, src);
  Variant result;
  std::int64_t number = 0;
  if (vt == VT_BSTR) {
    if (!ReadNumber(*src, &number)) return DISP_E_TYPEMISMATCH;
    result.vt = VT_BSTR;
    result.bstrVal = BstrFromUtf8(std::to_string(number));
  } else {
    // The number is read before the target type is checked, so a non-numeric source gives
    // DISP_E_TYPEMISMATCH even for a target type that is not supported.
    if (!ReadNumber(*src, &number)) return DISP_E_TYPEMISMATCH;
    constexpr std::int64_t kI4Min = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kI4Max = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t kU4Max = std::numeric_limits<std::uint32_t>::max();
    switch (vt) {
      case VT_I4:
      case VT_INT:
        if (!InRange(number, kI4Min, kI4Max)) return DISP_E_TYPEMISMATCH;
        result.lVal = static_cast<LONG>(number);
        break;
      case VT_UI4:
      case VT_UINT:
        // Values that do not fit are refused, not wrapped: -1 to VT_UI4 fails, as does 40000 to
        // VT_I2.
        if (!InRange(number, 0, kU4Max)) return DISP_E_TYPEMISMATCH;
        result.ulVal = static_cast<ULONG>(number);
        break;
      case VT_I2:
        if (!InRange(number, -32768, 32767)) return DISP_E_TYPEMISMATCH;
        result.iVal = static_cast<std::int16_t>(number);
        break;
      // Any nonzero number becomes VARIANT_TRUE.
      case VT_BOOL: result.boolVal = number ? VARIANT_TRUE : VARIANT_FALSE; break;
      default: return DISP_E_BADVARTYPE;
    }
    result.vt = vt;
  }
  VariantClear(dest);
  *dest = result;
  // Marking result empty stops its destructor from freeing the string that dest now holds.
  result.vt = VT_EMPTY;  // handed over
  return S_OK;
}

}  // namespace com
