// What FFmpeg's MP3 demuxer reports of a stream when a file is opened: the
// codec parameters it takes from the first frames (their headers as the MPEG
// audio parser reads them, the first one decoded), the duration (from a
// header frame, else estimated from the bitrate and the file's size) and the
// bitrate. Read here with the parser and decoder alone, in the same order and
// with the same reads, so that the values are the same.
#pragma once

#include "platform/media/mp3_file_start.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstdint>

namespace media::detail {

struct Mp3StreamInfo {
  AVCodecParameters* parameters = nullptr;  // owned
  std::int64_t duration = -1;               // AV_TIME_BASE units; < 0 when unknown
  std::int64_t bitrate = 0;                 // bits per second; 0 when unknown

  Mp3StreamInfo() = default;
  ~Mp3StreamInfo() { avcodec_parameters_free(&parameters); }
  Mp3StreamInfo(const Mp3StreamInfo&) = delete;
  Mp3StreamInfo& operator=(const Mp3StreamInfo&) = delete;
};

// False when the first frames do not tell the stream's parameters.
bool ReadMp3StreamInfo(int file, const Mp3FileStart& start, Mp3StreamInfo* info);

}  // namespace media::detail
