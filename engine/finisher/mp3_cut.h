// MP3 output: the work file is cut down in place to the kept part, then
// tagged.
#pragma once

#include "engine/finisher/conversion_file_names.h"
#include "platform/win/types.h"

#include <cstdint>
#include <string>

// Kept bytes [start, end) of a cut.
struct ByteRange {
  std::int64_t start = 0;
  std::int64_t end = 0;
};

// The bytes that the cut points (ms) stand for at a constant bitrate.
ByteRange Mp3CutOffsets(win::DWORD bitrate, win::LONG startMs, win::LONG endMs);

// Narrows a byte range to whole MP3 frames: it starts at the first frame
// that begins at or after its start and ends with the last frame that ends
// at or before its end. False when the file cannot be read as MP3.
bool AlignToFrames(const std::string& file, ByteRange* range);

// Copies the bytes of `range` from one open file to another, reading in
// blocks of 32,000 bytes. Stops early at a read that fails.
void CopyByteRange(int from, int to, const ByteRange& range);

// Cuts the work file in place to the whole frames between the cut points and
// tags it. False when the work file cannot be read or the tags fail. When no
// temporary file can be made, the file is tagged uncut.
bool TrimMp3File(const std::string& file, const std::string& track, const std::string& artist,
                 const std::string& genre, const std::string& station, win::DWORD bitrate, win::LONG startMs,
                 win::LONG endMs);
