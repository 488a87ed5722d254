// The work files that a stream cuts its tracks into, in the engine's work
// folder: one per title, named after the title's artist and track.
#pragma once

#include "platform/win/types.h"

#include <string>

// "<first 25 characters of the artist> - <first 25 of the track>.mp3", made
// safe as a whole.
std::string TrackWorkFileName(const std::string& artist, const std::string& track);

// Creates (empty) the work file for a new track in `workFolder`, making the
// folder when it is missing, and marks it in use. A name still in use by
// another track (still receiving its post-roll, or being finished) is never
// reused: the new file then takes a number before its extension. Returns
// the open descriptor, or -1 when no file could be made; `*path` is the
// file's path (empty when there is no work folder).
int CreateTrackWorkFile(const std::string& workFolder, const std::string& artist, const std::string& track,
                        std::string* path);

// Copies the last `count` bytes of `from` to the end of `to`; nothing when
// `from` holds fewer bytes or no buffer can be had. The files' write
// positions stay at their ends.
void CopyFileTail(int from, int to, win::LONG count);

// Writes every byte (retrying short writes); false when the file refused.
bool WriteAll(int file, const char* data, size_t size);
