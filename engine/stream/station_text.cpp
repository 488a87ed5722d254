/*
 * Checks whether a station text is well-formed UTF-8. When it is not, every byte is re-encoded as
 * a Windows-1252 character in UTF-8: the 0x80..0x9F range comes from a table, and other bytes keep
 * their own code point.
 */
#include "engine/stream/station_text.h"

#include <cstdint>

namespace {

// Windows-1252 bytes 0x80..0x9F. The five bytes it leaves undefined keep
// their own code point, as the system's own conversion does.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Only code points below 0x10000 reach here (single bytes and table entries), so at most three
// bytes are written.
void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xC0 | (c >> 6));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out += static_cast<char>(0xE0 | (c >> 12));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t c = 0;
    char32_t smallest = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, c = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, c = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, c = lead & 0x07, smallest = 0x10000;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text fails.
    if (text.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if (!IsContinuation(next)) return false;
      c = (c << 6) | (next & 0x3F);
    }
    // `smallest` rejects overlong forms: C0 80 decodes to 0, which is below 0x80, so it fails.
    if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

std::string StationTextAsUtf8(std::string_view text) {
  if (IsValidUtf8(text)) return std::string(text);
  std::string utf8;
  // This is only a capacity hint: a table entry takes three bytes, so the result can grow past it.
  utf8.reserve(text.size() * 2);
  for (char byte : text) {
    const auto c = static_cast<unsigned char>(byte);
    // Bytes 0xA0..0xFF become U+00A0..U+00FF, two UTF-8 bytes each.
    AppendUtf8(c >= 0x80 && c < 0xA0 ? kHighControls[c - 0x80] : char32_t{c}, &utf8);
  }
  return utf8;
}
