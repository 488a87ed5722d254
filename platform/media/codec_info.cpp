/*
 * Holds a table of encodable audio formats and answers enumeration queries into it by codec index
 * and format index. Installed builds a single codec from a fixed list of channel, rate and bitrate
 * rows, and WmaFormat turns each row into a stream config. The other methods only index the table,
 * with bounds checks, and give zero or false for an index out of range.
 */
#include "platform/media/codec_info.h"

namespace media {

StreamConfig WmaFormat(std::uint16_t channels, std::uint32_t samplesPerSec, std::uint32_t bitrate) {
  StreamConfig config;
  config.type.subtype = Subtype::kWMAudioV8;
  config.type.hasWaveFormatEx = true;
  WaveFormatEx& wfx = config.type.wfx;
  wfx.wFormatTag = kWaveFormatWMAudio2;
  wfx.nChannels = channels;
  wfx.nSamplesPerSec = samplesPerSec;
  // Average bytes per second come from the bitrate: 128000 bit/s gives 16000.
  wfx.nAvgBytesPerSec = bitrate / 8;
  wfx.wBitsPerSample = 16;
  config.bitrate = bitrate;
  return config;
}

CodecInfo CodecInfo::Installed() {
  struct Row {
    std::uint16_t channels;
    std::uint32_t rate;
    std::uint32_t bitrate;
  };
  // Every row is a format the encoder can really produce (it takes at least
  // 24 kbit/s and at most 48 kHz).
  static const Row rows[] = {
      {2, 44100, 320000}, {2, 44100, 256000}, {2, 44100, 192000}, {2, 44100, 160000}, {2, 44100, 128000},
      {2, 44100, 96000},  {2, 44100, 80000},  {2, 44100, 64000},  {2, 44100, 48000},  {2, 48000, 320000},
      {2, 48000, 256000}, {2, 48000, 192000}, {2, 48000, 160000}, {2, 48000, 128000}, {2, 32000, 48000},
      {2, 32000, 40000},  {2, 32000, 32000},  {2, 22050, 32000},  {2, 22050, 24000},  {1, 44100, 64000},
      {1, 44100, 48000},  {1, 48000, 64000},  {1, 32000, 40000},  {1, 32000, 32000},  {1, 22050, 32000},
      {1, 22050, 24000},  {1, 16000, 24000},  {1, 8000, 24000},
  };
  Formats formats;
  for (const Row& row : rows) formats.push_back(WmaFormat(row.channels, row.rate, row.bitrate));
  // A single codec at index 0, holding the rows in table order.
  return CodecInfo({formats});
}

CodecInfo::CodecInfo(std::vector<Formats> codecs) : codecs_(std::move(codecs)) {}

std::uint32_t CodecInfo::GetCodecInfoCount() const { return static_cast<std::uint32_t>(codecs_.size()); }

std::uint32_t CodecInfo::GetCodecFormatCount(std::uint32_t codec) const {
  return codec < codecs_.size() ? static_cast<std::uint32_t>(codecs_[codec].size()) : 0;
}

bool CodecInfo::GetCodecFormat(std::uint32_t codec, std::uint32_t format, StreamConfig* config) const {
  if (codec >= codecs_.size() || format >= codecs_[codec].size()) return false;
  *config = codecs_[codec][format];
  return true;
}

bool CodecInfo::SetCodecEnumerationSetting(std::uint32_t codec, const std::string& name, std::uint32_t value) {
  if (codec >= codecs_.size()) return false;
  // Each known setting accepts only the one value the table already meets. Nothing is stored, so
  // the formats listed never change.
  if (name == "_PASSESUSED") return value == 1;
  if (name == "_VBRENABLED") return value == 0;
  return false;
}

}  // namespace media
