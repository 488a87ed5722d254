// Where the audio of an MP3 file begins, found the way FFmpeg's MP3 demuxer
// finds it: past the ID3v2 tags in front, past a Xing, Info or VBRI header
// frame, and past bytes that are no frame (a frame cut in half at the start
// of a stream) up to the first of two consecutive matching frame headers.
// What a header frame tells of the whole file is kept.
#pragma once

#include <cstdint>

namespace media::detail {

struct Mp3FileStart {
  std::int64_t fileSize = 0;
  std::int64_t firstFrame = 0;
  // From a header frame: the stream's length in frames of
  // `samplesPerFrame` samples at `sampleRate` (0 when it gives none) and,
  // for a variable bitrate, the stream's mean bitrate (0 when it gives none).
  std::int64_t headerFrames = 0;
  int samplesPerFrame = 0;
  int sampleRate = 0;
  std::int64_t headerBitrate = 0;
};

// False where the demuxer gives up on the file: two matching headers cannot
// be looked at before the file ends.
bool FindMp3FileStart(int file, Mp3FileStart* start);

}  // namespace media::detail
