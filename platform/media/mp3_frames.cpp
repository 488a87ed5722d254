/*
 * Gives the offset and length of each MPEG audio frame by wrapping detail::Mp3Stream. state_ is
 * set only after a successful Open.
 */
#include "platform/media/mp3_frames.h"

#include "platform/media/mp3_stream.h"

namespace media {

struct Mp3FrameReader::State {
  detail::Mp3Stream stream;
};

Mp3FrameReader::Mp3FrameReader() = default;
Mp3FrameReader::~Mp3FrameReader() = default;

bool Mp3FrameReader::Open(const std::string& path) {
  auto state = std::make_unique<State>();
  if (!state->stream.Open(path)) return false;
  state_ = std::move(state);
  return true;
}

bool Mp3FrameReader::Next(Frame* frame) {
  detail::Mp3Stream::Frame next;
  // End of file, a read error and a call made before a successful Open all give false.
  if (!state_ || state_->stream.Next(&next) != detail::Mp3Stream::Result::kFrame) return false;
  frame->offset = next.offset;
  frame->length = next.size;
  return true;
}

}  // namespace media
