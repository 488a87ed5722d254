/*
 * Reads MP3 frames one by one with FFmpeg's MPEG audio parser. Open finds the first frame and the
 * codec parameters, then Rewind seeks to that frame and starts a new parser. Next reads the file
 * in 64 KiB blocks and feeds them to the parser. bufferUsed_, bufferFilled_, consumed_ and
 * samples_ carry the read position and the running sample count from one call to the next.
 */
#include "platform/media/mp3_stream.h"

#include "platform/media/mp3_file_start.h"
#include "platform/media/mp3_stream_info.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace media::detail {

namespace {

constexpr std::size_t kReadBytes = 64 * 1024;

}  // namespace

Mp3Stream::~Mp3Stream() {
  if (parser_) av_parser_close(parser_);
  avcodec_parameters_free(&parameters_);
  if (file_ >= 0) ::close(file_);
}

bool Mp3Stream::Open(const std::string& path) {
  file_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file_ < 0) return false;
  Mp3FileStart start;
  Mp3StreamInfo info;
  if (!FindMp3FileStart(file_, &start) || !ReadMp3StreamInfo(file_, start, &info)) return false;
  firstFrame_ = start.firstFrame;
  // Swapping takes ownership of the parameters, and info's destructor then frees the null pointer
  // it receives.
  std::swap(parameters_, info.parameters);
  duration_ = info.duration;
  bitrate_ = info.bitrate;
  // The parameters' frame size is used for any frame whose duration the parser does not report.
  if (parameters_->frame_size > 0) fallbackSamples_ = parameters_->frame_size;
  // The padding lets the parser read past the data, and Next fills it with zeros after each read.
  buffer_.resize(kReadBytes + AV_INPUT_BUFFER_PADDING_SIZE);
  return Rewind();
}

bool Mp3Stream::ResetParser() {
  if (parser_) av_parser_close(parser_);
  parser_ = av_parser_init(parameters_->codec_id);
  if (!parser_) return false;
  parserCodec_.reset(avcodec_alloc_context3(nullptr));
  if (!parserCodec_) return false;
  parserCodec_->codec_id = parameters_->codec_id;
  return true;
}

bool Mp3Stream::Rewind() {
  // consumed_ counts from firstFrame_, so the file position must land exactly on firstFrame_ for
  // the offsets to hold.
  if (file_ < 0 || ::lseek(file_, firstFrame_, SEEK_SET) != firstFrame_) return false;
  bufferUsed_ = bufferFilled_ = 0;
  consumed_ = 0;
  samples_ = 0;
  endOfFile_ = false;
  return ResetParser();
}

Mp3Stream::Result Mp3Stream::Next(Frame* frame) {
  if (!parser_) return Result::kError;
  for (;;) {
    // A new block is read only after the parser has taken every byte of the last one.
    if (bufferUsed_ == bufferFilled_ && !endOfFile_) {
      const ssize_t got = ::read(file_, buffer_.data(), kReadBytes);
      if (got < 0) return Result::kError;
      bufferUsed_ = 0;
      bufferFilled_ = static_cast<std::size_t>(got);
      endOfFile_ = got == 0;
      std::fill_n(buffer_.begin() + got, AV_INPUT_BUFFER_PADDING_SIZE, 0);
    }
    std::uint8_t* out = nullptr;
    int outSize = 0;
    // At end of file the parser is given null data with size 0. This makes it release what it
    // still holds, and Next does not return that as a frame.
    const int used = av_parser_parse2(parser_, parserCodec_.get(), &out, &outSize,
                                      endOfFile_ ? nullptr : buffer_.data() + bufferUsed_,
                                      static_cast<int>(bufferFilled_ - bufferUsed_), AV_NOPTS_VALUE,
                                      AV_NOPTS_VALUE, 0);
    if (used < 0) return Result::kError;
    bufferUsed_ += static_cast<std::size_t>(used);
    consumed_ += used;
    // What the parser lets go only when the file ends is a frame cut short.
    if (endOfFile_) return Result::kEnd;
    if (outSize <= 0) continue;
    // A frame ends exactly where the parser stopped taking bytes.
    frame->data = out;
    frame->size = outSize;
    // For example, with firstFrame_ at 1000, 5000 bytes consumed after this call and a 417-byte
    // frame, the offset is 1000 + 5000 − 417 = 5583.
    frame->offset = firstFrame_ + consumed_ - outSize;
    frame->firstSample = samples_;
    frame->samples = parser_->duration > 0 ? parser_->duration : fallbackSamples_;
    samples_ += frame->samples;
    return Result::kFrame;
  }
}

}  // namespace media::detail
