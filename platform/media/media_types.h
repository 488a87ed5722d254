// The media types the reader, the format table and the writer speak in: a
// subtype, and for audio the fields of a wave format block.
#pragma once

#include <cstdint>
#include <string>

namespace media {

// Times are counted in 100-nanosecond units.
using ReferenceTime = std::int64_t;
inline constexpr ReferenceTime kUnitsPerSecond = 10'000'000;
inline constexpr ReferenceTime kUnitsPerMillisecond = 10'000;

enum class Subtype {
  kPCM,          // uncompressed interleaved samples
  kWMAudioV8,    // the Windows Media Audio stream the writer produces
  kOther,
};

inline constexpr std::uint16_t kWaveFormatPCM = 0x0001;
inline constexpr std::uint16_t kWaveFormatWMAudio2 = 0x0161;

struct WaveFormatEx {
  std::uint16_t wFormatTag = 0;
  std::uint16_t nChannels = 0;
  std::uint32_t nSamplesPerSec = 0;
  std::uint32_t nAvgBytesPerSec = 0;
  std::uint16_t nBlockAlign = 0;
  std::uint16_t wBitsPerSample = 0;
};

struct MediaType {
  Subtype subtype = Subtype::kOther;
  // False when the format block is not a wave format block.
  bool hasWaveFormatEx = false;
  WaveFormatEx wfx;
};

// A PCM media type with its derived fields filled in.
MediaType PcmType(std::uint16_t channels, std::uint32_t samplesPerSec, std::uint16_t bitsPerSample);

// One encodable stream: its media type and bitrate, and the names and number
// it gets in the written file.
struct StreamConfig {
  MediaType type;
  std::uint32_t bitrate = 0;
  std::string streamName;
  std::string connectionName;
  std::uint16_t streamNumber = 0;
};

}  // namespace media
