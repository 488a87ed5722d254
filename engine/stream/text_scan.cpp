/*
 * Byte-level text helpers: reading a clamped leading number, ASCII lower-casing, and trimming of
 * the six ASCII white-space characters.
 */
#include "engine/stream/text_scan.h"

#include <cstdint>
#include <limits>

win::LONG ReadLeadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsWhiteSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<win::LONG>::max()} + 1;
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Digits stop adding once value reaches 2^31, so the 64-bit value never overflows: at most
    // (2^31 - 1) * 10 + 9.
    if (value < kLimit) value = value * 10 + (text[i] - '0');
  }
  // Any overshoot becomes exactly 2^31. Negated, that is the lowest LONG; otherwise it drops to
  // the highest. So "-99999999999" gives -2147483648 and "99999999999" gives 2147483647.
  if (value > kLimit) value = kLimit;
  if (negative) return static_cast<win::LONG>(-value);
  return static_cast<win::LONG>(value == kLimit ? kLimit - 1 : value);
}

std::string ToLowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string TrimLeft(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && IsWhiteSpace(text[start])) ++start;
  return std::string(text.substr(start));
}

std::string Trim(std::string_view text) {
  std::string trimmed = TrimLeft(text);
  while (!trimmed.empty() && IsWhiteSpace(trimmed.back())) trimmed.pop_back();
  return trimmed;
}
