// The frames of an MP3 file in order, as FFmpeg's MPEG audio parser splits
// them, each with its byte offset and sample count. The start of the file
// tells where the first frame lies (past tags, a header frame and a frame
// cut in half) and the stream's parameters, as FFmpeg's demuxer would find
// them; from there the file is read with the parser alone, which keeps no
// index, so memory stays the same for any length.
#pragma once

#include "platform/media/ffmpeg_handles.h"

#include <cstdint>
#include <string>
#include <vector>

namespace media::detail {

class Mp3Stream {
 public:
  struct Frame {
    const std::uint8_t* data = nullptr;  // valid until the next call
    int size = 0;
    std::int64_t offset = 0;
    std::int64_t firstSample = 0;  // samples of the frames before this one
    int samples = 0;
  };
  enum class Result { kFrame, kEnd, kError };

  Mp3Stream() = default;
  ~Mp3Stream();
  Mp3Stream(const Mp3Stream&) = delete;
  Mp3Stream& operator=(const Mp3Stream&) = delete;

  bool Open(const std::string& path);
  // Back to the first frame.
  bool Rewind();
  // The next whole frame; an incomplete frame at the end of the file is left out.
  Result Next(Frame* frame);

  const AVCodecParameters* parameters() const { return parameters_; }
  // Duration as the demuxer estimates it, in AV_TIME_BASE units; < 0 when unknown.
  std::int64_t duration() const { return duration_; }
  std::int64_t bitrate() const { return bitrate_; }

 private:
  bool ResetParser();

  int file_ = -1;
  AVCodecParameters* parameters_ = nullptr;
  std::int64_t duration_ = -1;
  std::int64_t bitrate_ = 0;
  std::int64_t firstFrame_ = 0;
  int fallbackSamples_ = 1152;

  AVCodecParserContext* parser_ = nullptr;
  CodecHandle parserCodec_;
  std::vector<std::uint8_t> buffer_;
  std::size_t bufferUsed_ = 0;
  std::size_t bufferFilled_ = 0;
  std::int64_t consumed_ = 0;  // bytes given to the parser since the first frame
  std::int64_t samples_ = 0;
  bool endOfFile_ = false;
};

}  // namespace media::detail
