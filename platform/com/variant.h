// VARIANT: the tagged value of automation calls. This layer carries empty,
// 32-bit integers (signed and unsigned), booleans, strings, interface pointers
// and references to integers and strings (out parameters).
#pragma once

#include "platform/com/bstr.h"
#include "platform/com/hresult.h"
#include "platform/com/types.h"

#include <cstdint>
#include <string_view>

namespace com {

struct IUnknown;
struct IDispatch;

using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

constexpr VARTYPE VT_EMPTY = 0;
constexpr VARTYPE VT_NULL = 1;
constexpr VARTYPE VT_I2 = 2;
constexpr VARTYPE VT_I4 = 3;
constexpr VARTYPE VT_BSTR = 8;
constexpr VARTYPE VT_DISPATCH = 9;
constexpr VARTYPE VT_ERROR = 10;
constexpr VARTYPE VT_BOOL = 11;
constexpr VARTYPE VT_VARIANT = 12;
constexpr VARTYPE VT_UNKNOWN = 13;
constexpr VARTYPE VT_UI4 = 19;
constexpr VARTYPE VT_INT = 22;
constexpr VARTYPE VT_UINT = 23;
constexpr VARTYPE VT_VOID = 24;
constexpr VARTYPE VT_HRESULT = 25;
constexpr VARTYPE VT_BYREF = 0x4000;
constexpr VARTYPE VT_TYPEMASK = 0x0FFF;

struct VARIANT {
  VARTYPE vt = VT_EMPTY;
  WORD wReserved1 = 0;
  WORD wReserved2 = 0;
  WORD wReserved3 = 0;
  union {
    LONG lVal;
    ULONG ulVal;
    std::int16_t iVal;
    VARIANT_BOOL boolVal;
    HRESULT scode;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    LONG* plVal;
    BSTR* pbstrVal;
    VARIANT* pvarVal;
    void* byref;
  };
};
using VARIANTARG = VARIANT;

void VariantInit(VARIANT* v);
// Frees what the variant owns (string, interface reference; never what a
// reference points to) and leaves it VT_EMPTY.
HRESULT VariantClear(VARIANT* v);
// Deep copy: strings are duplicated, interfaces AddRef'd.
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);
// Converts between VT_I4, VT_UI4, VT_I2, VT_BOOL, VT_INT, VT_UINT and VT_BSTR
// (decimal text), following one level of VT_BYREF. DISP_E_TYPEMISMATCH when the
// value cannot be taken, also when it does not fit the wanted type.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, WORD flags, VARTYPE vt);

// An owned VARIANT, cleared when it goes.
class Variant : public VARIANT {
 public:
  Variant() = default;
  explicit Variant(LONG value) {
    vt = VT_I4;
    lVal = value;
  }
  explicit Variant(std::string_view utf8) {
    vt = VT_BSTR;
    bstrVal = BstrFromUtf8(utf8);
  }
  explicit Variant(const char* utf8) : Variant(std::string_view(utf8)) {}
  static Variant UnsignedLong(ULONG value) {
    Variant v;
    v.vt = VT_UI4;
    v.ulVal = value;
    return v;
  }
  static Variant Copy(const VARIANT& source) {
    Variant v;
    VariantCopy(&v, &source);
    return v;
  }
  Variant(const Variant& other) : VARIANT() { VariantCopy(this, &other); }
  Variant(Variant&& other) noexcept : VARIANT(other) { other.vt = VT_EMPTY; }
  Variant& operator=(const Variant& other) {
    if (this != &other) VariantCopy(this, &other);
    return *this;
  }
  Variant& operator=(Variant&& other) noexcept {
    if (this != &other) {
      VariantClear(this);
      static_cast<VARIANT&>(*this) = other;
      other.vt = VT_EMPTY;
    }
    return *this;
  }
  ~Variant() { VariantClear(this); }
};

}  // namespace com
