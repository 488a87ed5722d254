// Titles carried in the station's metadata blocks, and their artist and track.
#pragma once

#include <string>

// Replaces `title` by the StreamTitle of one metadata block's text: empty
// when the text has no "StreamTitle='" (any letter case); else the text
// behind the quote up to the first "';" after it (the closing quote), or,
// when there is none, up to the character before the first ";"; unchanged
// when no ";" follows at all. "StreamTitle=';" gives empty. A title that is
// not UTF-8 is read as Windows-1252 and handed back as UTF-8.
void ParseStreamTitle(const std::string& metadata, std::string* title);

// Splits a title into artist and track at the first separator of the first
// kind that occurs (" - ", " , ", ", ", "-", ","), or behind a parenthesised
// group that opens the artist before it. Without any separator the track is
// the whole title and `artist` keeps the value it came in with.
void SplitStreamTitle(const std::string& title, std::string* artist, std::string* track);
