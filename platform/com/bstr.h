// Automation strings: UTF-16 text with a 32-bit byte length stored just before
// the first character, ending in a zero character. A null BSTR is the empty
// string. Engine and player hold UTF-8; these helpers convert at the boundary
// (invalid UTF-8 or lone surrogates become U+FFFD).
#pragma once

#include "platform/com/types.h"

#include <string>
#include <string_view>
#include <utility>

namespace com {

using BSTR = OLECHAR*;

BSTR SysAllocString(LPCOLESTR text);
BSTR SysAllocStringLen(LPCOLESTR text, UINT length);  // text may be null: zero-filled
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);     // in characters
UINT SysStringByteLen(BSTR text); // in bytes

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// A new BSTR holding `text` (the caller frees it).
BSTR BstrFromUtf8(std::string_view text);
std::string Utf8FromBstr(BSTR text);
std::u16string_view BstrView(BSTR text);

// An owned BSTR, freed when it goes.
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(std::string_view utf8) : value_(BstrFromUtf8(utf8)) {}
  explicit Bstr(const char* utf8) : Bstr(std::string_view(utf8)) {}
  explicit Bstr(std::u16string_view text)
      : value_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
  Bstr(const Bstr& other) : Bstr(other.view()) {}
  Bstr(Bstr&& other) noexcept : value_(std::exchange(other.value_, nullptr)) {}
  Bstr& operator=(Bstr other) noexcept {
    std::swap(value_, other.value_);
    return *this;
  }
  ~Bstr() { SysFreeString(value_); }

  static Bstr Adopt(BSTR value) {
    Bstr result;
    result.value_ = value;
    return result;
  }
  BSTR Detach() { return std::exchange(value_, nullptr); }
  // For out parameters: frees the current text and hands out the slot.
  BSTR* Put() {
    SysFreeString(std::exchange(value_, nullptr));
    return &value_;
  }

  BSTR get() const { return value_; }
  UINT length() const { return SysStringLen(value_); }
  std::u16string_view view() const { return BstrView(value_); }
  std::string utf8() const { return Utf8FromBstr(value_); }

 private:
  BSTR value_ = nullptr;
};

}  // namespace com
