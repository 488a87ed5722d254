// Texts that stations send (names, genres, web pages, titles). Many stations
// send Windows-1252 (or Latin-1) rather than UTF-8; the engine holds UTF-8.
#pragma once

#include <string>
#include <string_view>

// The text itself when it is valid UTF-8; otherwise the text read as
// Windows-1252 and written as UTF-8. A text is thus never converted twice.
std::string StationTextAsUtf8(std::string_view text);

// True when the text is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing beyond U+10FFFF).
bool IsValidUtf8(std::string_view text);
