// The one rule that turns outside texts (station, artist and track names) into
// file and folder names. The engine's work, cache and record files and the
// program's own paths use it, so a track gets the same name everywhere. Header
// only and free of Qt, so the engine can use it without the program's libraries.
#pragma once

#include <string>
#include <string_view>

inline constexpr std::string_view kUnsafeFileNameCharacters = "/\\:*?\"<>|,";

// Each of / \ : * ? " < > | and , becomes a blank; then white space is
// trimmed from both ends of the whole text.
inline void MakeSafeFileName(std::string& text) {
  for (char& c : text) {
    if (kUnsafeFileNameCharacters.find(c) != std::string_view::npos) c = ' ';
  }
  static constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";
  const auto first = text.find_first_not_of(kWhiteSpace);
  if (first == std::string::npos) {
    text.clear();
    return;
  }
  text = text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}

// True for an empty name or one of dots only: as a folder name it would step
// out of the folder it is meant to be in.
inline bool IsOnlyDots(std::string_view name) { return name.find_first_not_of('.') == std::string_view::npos; }
