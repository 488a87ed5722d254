// The one rule that turns station texts into file and folder names. The
// stream's work files, the finisher's cache and record paths and the player
// all use it, so the same track gets the same name everywhere.
#pragma once

#include "platform/shell/safe_file_name.h"

#include <cstddef>
#include <string>


// The first `count` characters of a UTF-8 text. A character is a byte and the
// continuation bytes behind it (at most three), so a cut never splits a
// sequence and even broken text gives at most 4 × `count` bytes.
std::string FirstCharacters(const std::string& text, std::size_t count);

inline constexpr const char* kUnknownStationFolder = "_Unknown Station_";
inline constexpr const char* kUnknownArtistFolder = "_Unknown Artist_";
inline constexpr std::size_t kNamePartCharacters = 25;

// A station or artist folder name: the first 25 characters, made safe; when
// nothing is left but dots (or nothing at all), `fallback` instead, so that a
// name can never step out of the folder it is meant to be in.
std::string MakeSafeFolderName(const std::string& name, const std::string& fallback);
