// The tags every finished track carries, MP3 or WMA.
#pragma once

#include <string>

// Written as the radio station name of every finished file, whatever station
// the track came from.
inline constexpr const char* kRecorderStationName = "Tolvarine Streaming Media Recorder";

// Sets the title (twice: as its ID3 frame and as "Title"), the artist (the
// same twice), the genre and the fixed station name, and writes them into
// the file. Stops at the first attribute that cannot be set.
bool WriteTrackTags(const std::string& file, const std::string& track, const std::string& artist,
                    const std::string& genre);
