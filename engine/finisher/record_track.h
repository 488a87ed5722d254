// Recording: a finished track is copied into the record folder, under its
// station and artist.
#pragma once

#include <string>

// record folder + station + "/" + artist + "/" + artist + " - " + track +
// the finished file's extension. Each name is cut to 25 characters and made
// safe; a missing artist is "_Unknown Artist_", and a station or artist name
// that leaves nothing but dots takes the "_Unknown ..._" name instead.
std::string RecordPath(const std::string& recordDir, const std::string& station, const std::string& artist,
                       const std::string& track, const std::string& finishedFile);

// Copies the finished file to its record path, making every missing folder
// on the way (the record folder included), unless a recording at least as
// large is there. Failures are ignored: the result is always true.
bool RecordTrack(const std::string& file, const std::string& recordDir, const std::string& artist,
                 const std::string& track, const std::string& station);
