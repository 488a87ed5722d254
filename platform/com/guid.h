// GUIDs: class, interface and library identifiers, and their text form
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#pragma once

#include "platform/com/hresult.h"
#include "platform/com/types.h"

#include <compare>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace com {

struct GUID {
  std::uint32_t Data1 = 0;
  std::uint16_t Data2 = 0;
  std::uint16_t Data3 = 0;
  std::uint8_t Data4[8] = {};

  bool operator==(const GUID&) const = default;
  auto operator<=>(const GUID&) const = default;
};

using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline constexpr GUID GUID_NULL{};
inline constexpr IID IID_NULL{};
inline constexpr CLSID CLSID_NULL{};

namespace detail {

constexpr int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Parses "{8-4-4-4-12}" (braces required, hex digits of either case).
constexpr bool ParseGuid(std::string_view text, GUID* out) {
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
  std::uint8_t bytes[16] = {};
  std::size_t pos = 1;
  for (int i = 0; i < 16; ++i) {
    if (pos == 9 || pos == 14 || pos == 19 || pos == 24) {
      if (text[pos] != '-') return false;
      ++pos;
    }
    const int high = HexDigit(text[pos]);
    const int low = HexDigit(text[pos + 1]);
    if (high < 0 || low < 0) return false;
    bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    pos += 2;
  }
  out->Data1 = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
               (std::uint32_t{bytes[2]} << 8) | bytes[3];
  out->Data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
  out->Data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
  for (int i = 0; i < 8; ++i) out->Data4[i] = bytes[8 + i];
  return true;
}

}  // namespace detail

// For identifiers written in the code: MakeGuid("{9604791E-...}"). A malformed
// text used in a constant expression fails to compile.
constexpr GUID MakeGuid(std::string_view text) {
  GUID guid;
  if (!detail::ParseGuid(text, &guid)) throw std::invalid_argument("malformed GUID text");
  return guid;
}

// Upper-case text with braces.
std::string GuidToString(const GUID& guid);
// False (and *out untouched) when the text is not a braced GUID.
bool GuidFromString(std::string_view text, GUID* out);

// The usual names: CO_E_CLASSSTRING for malformed text.
HRESULT CLSIDFromString(std::string_view text, CLSID* clsid);
HRESULT IIDFromString(std::string_view text, IID* iid);

}  // namespace com
