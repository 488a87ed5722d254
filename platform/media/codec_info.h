// The audio codecs the writer can encode and the stream formats each offers,
// in the order a codec enumeration lists them, plus the profile a writer is
// given: a format version and the streams to write.
#pragma once

#include "platform/media/media_types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace media {

class CodecInfo {
 public:
  using Formats = std::vector<StreamConfig>;

  // The codecs this system can write: one Windows Media Audio codec whose
  // formats are constant-bitrate, one-pass formats.
  static CodecInfo Installed();

  // A table of codecs, each a list of formats in enumeration order.
  explicit CodecInfo(std::vector<Formats> codecs);

  std::uint32_t GetCodecInfoCount() const;
  std::uint32_t GetCodecFormatCount(std::uint32_t codec) const;
  bool GetCodecFormat(std::uint32_t codec, std::uint32_t format, StreamConfig* config) const;

  // Narrows what a codec's formats are enumerated for. The table holds only
  // one-pass, constant-bitrate formats, so "_PASSESUSED" takes 1 and
  // "_VBRENABLED" takes 0 (false); anything else fails.
  bool SetCodecEnumerationSetting(std::uint32_t codec, const std::string& name, std::uint32_t value);

 private:
  std::vector<Formats> codecs_;
};

// A WMA stream format of the installed table.
StreamConfig WmaFormat(std::uint16_t channels, std::uint32_t samplesPerSec, std::uint32_t bitrate);

inline constexpr std::uint32_t kProfileVersion8 = 0x00080000;

struct Profile {
  std::uint32_t version = kProfileVersion8;
  std::vector<StreamConfig> streams;
};

}  // namespace media
