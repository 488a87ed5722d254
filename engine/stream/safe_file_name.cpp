#include "engine/stream/safe_file_name.h"

#include "engine/stream/text_scan.h"

#include <string_view>

void MakeSafeFileName(std::string& text) {
  static constexpr std::string_view kUnsafe = "/\\:*?\"<>|,";
  for (char& c : text) {
    if (kUnsafe.find(c) != std::string_view::npos) c = ' ';
  }
  text = Trim(text);
}

std::string FirstCharacters(const std::string& text, std::size_t count) {
  auto isContinuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
  size_t end = 0;
  for (size_t characters = 0; characters < count && end < text.size(); ++characters) {
    ++end;
    for (int extra = 0; extra < 3 && end < text.size() && isContinuation(text[end]); ++extra) ++end;
  }
  return text.substr(0, end);
}

std::string MakeSafeFolderName(const std::string& name, const std::string& fallback) {
  std::string folder = FirstCharacters(name, kNamePartCharacters);
  MakeSafeFileName(folder);
  if (folder.find_first_not_of('.') == std::string::npos) return fallback;
  return folder;
}
