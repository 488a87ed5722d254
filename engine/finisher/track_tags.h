// The tags every finished track carries, MP3 or WMA.
#pragma once

#include <cstdint>
#include <string>

// Written as the radio station name of every finished file, whatever station
// the track came from.
inline constexpr const char* kRecorderStationName = "Tolvarine Streaming Media Recorder";

// Sets the title (twice: as its ID3 frame and as "Title"), the artist (the
// same twice), the genre and the fixed station name, and writes them into
// the file. Stops at the first attribute that cannot be set.
bool WriteTrackTags(const std::string& file, const std::string& track, const std::string& artist,
                    const std::string& genre);

// The same tags for an MP3 file still to be written from the bytes [start,
// end) of `source`: `*leadingBytes` gets what WriteTrackTags would put in
// front of those bytes once they were written, so that writing both gives
// the same file at once. False where tagging that file would change more
// than its beginning; it must then be written and tagged with WriteTrackTags.
bool RenderTrackTags(const std::string& source, std::int64_t start, std::int64_t end, const std::string& track,
                     const std::string& artist, const std::string& genre, std::string* leadingBytes);
