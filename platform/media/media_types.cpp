/*
 * Builds PCM media types, deriving block alignment and byte rate from channels, rate and sample
 * width.
 */
#include "platform/media/media_types.h"

namespace media {

MediaType PcmType(std::uint16_t channels, std::uint32_t samplesPerSec, std::uint16_t bitsPerSample) {
  MediaType type;
  type.subtype = Subtype::kPCM;
  type.hasWaveFormatEx = true;
  type.wfx.wFormatTag = kWaveFormatPCM;
  type.wfx.nChannels = channels;
  type.wfx.nSamplesPerSec = samplesPerSec;
  type.wfx.wBitsPerSample = bitsPerSample;
  // For example, 2 channels of 16 bits give 4 bytes per frame, and 44100 Hz then gives 176400
  // bytes per second.
  type.wfx.nBlockAlign = static_cast<std::uint16_t>(channels * bitsPerSample / 8);
  type.wfx.nAvgBytesPerSec = samplesPerSec * type.wfx.nBlockAlign;
  return type;
}

}  // namespace media
