/*
 * Cuts UTF-8 text at character bounds and turns station or artist names into folder names.
 */
#include "engine/stream/safe_file_name.h"

std::string FirstCharacters(const std::string& text, std::size_t count) {
  auto isContinuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
  size_t end = 0;
  for (size_t characters = 0; characters < count && end < text.size(); ++characters) {
    ++end;
    // A two-byte character counts once: its lead and its continuation byte both enter `end`.
    for (int extra = 0; extra < 3 && end < text.size() && isContinuation(text[end]); ++extra) ++end;
  }
  return text.substr(0, end);
}

std::string MakeSafeFolderName(const std::string& name, const std::string& fallback) {
  std::string folder = FirstCharacters(name, kNamePartCharacters);
  MakeSafeFileName(folder);
  if (IsOnlyDots(folder)) return fallback;
  return folder;
}
