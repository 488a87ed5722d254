// Basic types of the component layer, under the names component code uses.
#pragma once

#include "platform/win/types.h"

#include <cstdint>

namespace com {

using win::DWORD;
using win::HWND;
using win::LONG;
using win::LRESULT;
using win::LPARAM;
using win::UINT;
using win::WPARAM;

using ULONG = std::uint32_t;
using USHORT = std::uint16_t;
using WORD = std::uint16_t;
using BYTE = std::uint8_t;
using BOOL = std::int32_t;
using LCID = DWORD;

// Component strings are UTF-16.
using OLECHAR = char16_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;

constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;

struct POINT {
  LONG x = 0;
  LONG y = 0;
};

struct RECT {
  LONG left = 0;
  LONG top = 0;
  LONG right = 0;
  LONG bottom = 0;
  bool operator==(const RECT&) const = default;
};
using RECTL = RECT;

struct SIZEL {
  LONG cx = 0;
  LONG cy = 0;
  bool operator==(const SIZEL&) const = default;
};

}  // namespace com
