// Small file operations the finisher's cache and record steps share.
#pragma once

#include "platform/win/types.h"

#include <string>

// The low 32 bits of the file's size, as a signed number; 0 when the file
// cannot be opened for reading.
win::LONG FileSize32(const std::string& path);

// Copies `from` over `to`. The copy is made in a temporary file of its own
// beside `to` and takes the name only when complete, so a failed copy leaves
// `to` as it was and no truncated file behind, and of two copies into one
// name at once the later rename wins whole.
bool CopyFileReplacing(const std::string& from, const std::string& to);

// The part of a path after its last "/" (the whole path when it has none).
std::string FileNameOf(const std::string& path);

// The last four characters of a name (the whole name when shorter).
std::string LastFour(const std::string& name);

// True when the name ends in ".mp3" or ".wma", in any case.
bool HasTrackExtension(const std::string& name);
