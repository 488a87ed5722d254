// Titles carried in the station's metadata blocks, and their artist and track.
#pragma once

#include <string>

// Replaces `title` by the StreamTitle of one metadata block's text: empty
// when the text has no "StreamTitle='" (any letter case); unchanged when no
// ";" follows it; else the text behind the quote up to the character before
// the first ";" (normally the closing quote). "StreamTitle=';" gives empty.
void ParseStreamTitle(const std::string& metadata, std::string* title);

// Splits a title into artist and track at the first separator of the first
// kind that occurs (" - ", " , ", ", ", "-", ","), or behind a parenthesised
// group that opens the artist before it. Without any separator the track is
// the whole title and `artist` keeps the value it came in with.
void SplitStreamTitle(const std::string& title, std::string* artist, std::string* track);
