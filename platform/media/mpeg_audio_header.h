// The fields of a 32-bit MPEG audio frame header (layers 1 to 3, MPEG-1, -2
// and 2.5), read the way FFmpeg's MPEG audio code reads them. Used where the
// reader looks at the start of a file before handing it to the parser.
#pragma once

#include <cstdint>

namespace media::detail {

struct MpegAudioHeader {
  bool lsf = false;  // MPEG-2 or 2.5: half the samples per layer-3 frame
  int layer = 0;
  int sampleRate = 0;
  int channels = 0;
  int bitrate = 0;    // bits per second
  int frameSize = 0;  // bytes, header included
};

enum class HeaderKind {
  kInvalid,
  kFrame,
  kFreeFormat,  // valid, but its size cannot be known from the header
};

HeaderKind DecodeMpegAudioHeader(std::uint32_t header, MpegAudioHeader* decoded);

// The header bits that stay the same from frame to frame of one stream.
inline constexpr std::uint32_t kSameStreamMask = 0xFFFE0CCF;

}  // namespace media::detail
