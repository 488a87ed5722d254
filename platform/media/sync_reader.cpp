#include "platform/media/sync_reader.h"

#include "platform/media/ffmpeg_handles.h"
#include "platform/media/mp3_stream.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace media {

namespace {

using namespace detail;

// Frames decoded (and thrown away) before the first frame of a range, so that
// the decoder has the bit reservoir and overlap a frame in the middle of the
// file depends on.
constexpr std::size_t kPrimingFrames = 2;

constexpr ReferenceTime kNoEnd = std::numeric_limits<ReferenceTime>::max();

// One frame as the file holds it, with its time, kept to be decoded later.
struct RawFrame {
  std::vector<std::uint8_t> bytes;
  ReferenceTime time = 0;
};

}  // namespace

struct SyncReader::State {
  Mp3Stream stream;
  CodecHandle decoder;
  ResamplerHandle resampler;
  int resamplerFormat = -1;
  int resamplerRate = 0;
  AVChannelLayout resamplerLayout{};
  AVChannelLayout outLayout{};
  int outRate = 0;

  PacketHandle packet{av_packet_alloc()};
  FrameHandle frame{av_frame_alloc()};
  std::vector<std::uint8_t> buffer;

  // The read position among the file's frames: the frame at it once it has
  // been read from the file (`ahead`), and the frames just before it (a ring
  // whose next slot is `behindNext`), to prime the decoder with when a range
  // starts there. A range that starts further on is reached by reading on
  // from here, which passes the same frames as reading from the start.
  RawFrame ahead;
  bool hasAhead = false;
  std::array<RawFrame, kPrimingFrames> behind;
  std::size_t behindCount = 0;
  std::size_t behindNext = 0;
  bool streamEnded = false;   // the file has no frame at the position
  bool streamFailed = false;  // reading the file failed: start again from its beginning

  bool rangeEnded = false;
  ReferenceTime rangeEnd = kNoEnd;

  ~State() {
    av_channel_layout_uninit(&resamplerLayout);
    av_channel_layout_uninit(&outLayout);
  }

  ReferenceTime TimeOf(std::int64_t samples) const {
    return av_rescale_rnd(samples, kUnitsPerSecond, outRate, AV_ROUND_DOWN);
  }

  bool Rewind() {
    hasAhead = false;
    behindCount = behindNext = 0;
    streamEnded = streamFailed = false;
    return stream.Rewind();
  }

  // Reads the frame at the position into `ahead`, unless it is there already.
  Mp3Stream::Result Peek() {
    if (hasAhead) return Mp3Stream::Result::kFrame;
    if (streamEnded) return Mp3Stream::Result::kEnd;
    Mp3Stream::Frame next;
    const Mp3Stream::Result result = stream.Next(&next);
    streamEnded = result == Mp3Stream::Result::kEnd;
    streamFailed = result == Mp3Stream::Result::kError;
    if (result != Mp3Stream::Result::kFrame) return result;
    ahead.bytes.assign(next.data, next.data + next.size);
    ahead.time = TimeOf(next.firstSample);
    hasAhead = true;
    return result;
  }

  // Moves the position past the frame `ahead` holds; that frame is then the
  // newest of those behind it.
  const RawFrame& Pass() {
    RawFrame& slot = behind[behindNext];
    std::swap(slot, ahead);  // the oldest frame's storage is reused for the next one
    hasAhead = false;
    behindNext = (behindNext + 1) % kPrimingFrames;
    behindCount = std::min(behindCount + 1, kPrimingFrames);
    return slot;
  }

  // The i-th of the frames behind the position, oldest first.
  const RawFrame& Behind(std::size_t i) const {
    return behind[(behindNext + kPrimingFrames - behindCount + i) % kPrimingFrames];
  }

  // Whether the first frame at or after `start` still lies ahead.
  bool StartIsAhead(ReferenceTime start) const {
    if (streamFailed) return false;
    return behindCount == 0 || Behind(behindCount - 1).time < start;
  }

  bool ConvertFrame() {
    AVFrame* decoded = frame.get();
    if (!resampler || resamplerFormat != decoded->format || resamplerRate != decoded->sample_rate ||
        av_channel_layout_compare(&resamplerLayout, &decoded->ch_layout) != 0) {
      SwrContext* raw = nullptr;
      if (swr_alloc_set_opts2(&raw, &outLayout, AV_SAMPLE_FMT_S16, outRate, &decoded->ch_layout,
                              static_cast<AVSampleFormat>(decoded->format), decoded->sample_rate, 0,
                              nullptr) < 0) {
        return false;
      }
      resampler.reset(raw);
      if (swr_init(raw) < 0) return false;
      resamplerFormat = decoded->format;
      resamplerRate = decoded->sample_rate;
      av_channel_layout_uninit(&resamplerLayout);
      av_channel_layout_copy(&resamplerLayout, &decoded->ch_layout);
    }
    int capacity = swr_get_out_samples(resampler.get(), decoded->nb_samples);
    if (capacity < 0) return false;
    const std::size_t frameBytes = static_cast<std::size_t>(outLayout.nb_channels) * 2;
    buffer.resize(static_cast<std::size_t>(capacity) * frameBytes);
    std::uint8_t* out = buffer.data();
    int converted = swr_convert(resampler.get(), &out, capacity,
                                const_cast<const std::uint8_t**>(decoded->extended_data), decoded->nb_samples);
    if (converted < 0) return false;
    buffer.resize(static_cast<std::size_t>(converted) * frameBytes);
    return true;
  }

  // Sends one frame and takes what it decodes to. False when the frame
  // yields nothing (a damaged frame is passed over like this).
  bool Decode(const RawFrame& source) {
    av_packet_unref(packet.get());
    if (av_new_packet(packet.get(), static_cast<int>(source.bytes.size())) < 0) return false;
    std::copy(source.bytes.begin(), source.bytes.end(), packet->data);
    if (avcodec_send_packet(decoder.get(), packet.get()) < 0) return false;
    return avcodec_receive_frame(decoder.get(), frame.get()) >= 0;
  }
};

SyncReader::SyncReader() = default;
SyncReader::~SyncReader() = default;

bool SyncReader::Open(const std::string& path) {
  Close();
  auto state = std::make_unique<State>();
  if (!state->packet || !state->frame || !state->stream.Open(path)) return false;
  const AVCodecParameters* parameters = state->stream.parameters();
  const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
  if (!codec) return false;
  state->decoder.reset(avcodec_alloc_context3(codec));
  if (!state->decoder || avcodec_parameters_to_context(state->decoder.get(), parameters) < 0 ||
      avcodec_open2(state->decoder.get(), codec, nullptr) < 0) {
    return false;
  }
  av_channel_layout_default(&state->outLayout, parameters->ch_layout.nb_channels);
  state->outRate = parameters->sample_rate;
  state_ = std::move(state);
  return true;
}

bool SyncReader::Close() {
  if (!state_) return false;
  state_.reset();
  return true;
}

bool SyncReader::GetAttribute(const std::string& name, std::uint64_t* value) const {
  if (!state_) return false;
  if (name == "Duration" && state_->stream.duration() >= 0) {
    *value = static_cast<std::uint64_t>(av_rescale(state_->stream.duration(), kUnitsPerSecond, AV_TIME_BASE));
    return true;
  }
  if (name == "Bitrate" && state_->stream.bitrate() > 0) {
    *value = static_cast<std::uint64_t>(state_->stream.bitrate());
    return true;
  }
  return false;
}

bool SyncReader::GetOutputFormat(MediaType* type) const {
  if (!state_) return false;
  *type = PcmType(static_cast<std::uint16_t>(state_->outLayout.nb_channels),
                  static_cast<std::uint32_t>(state_->outRate), 16);
  return true;
}

bool SyncReader::SetRange(ReferenceTime start, ReferenceTime duration) {
  if (!state_ || start < 0 || duration < 0) return false;
  State& s = *state_;
  if (!s.StartIsAhead(start) && !s.Rewind()) return false;
  s.rangeEnded = false;
  s.resampler.reset();
  avcodec_flush_buffers(s.decoder.get());
  s.rangeEnd = duration == 0 || start > kNoEnd - duration ? kNoEnd : start + duration;

  // Walk to the first frame of the range without decoding; the frames just
  // before it prime the decoder.
  for (;;) {
    const Mp3Stream::Result result = s.Peek();
    if (result == Mp3Stream::Result::kError) return false;
    if (result == Mp3Stream::Result::kEnd || s.ahead.time >= start) break;
    s.Pass();
  }
  for (std::size_t i = 0; i < s.behindCount; ++i) s.Decode(s.Behind(i));
  return true;
}

SyncReader::ReadResult SyncReader::GetNextSample(Sample* sample) {
  if (!state_) return ReadResult::kError;
  State& s = *state_;
  for (;;) {
    if (s.rangeEnded) return ReadResult::kEndOfRange;
    const Mp3Stream::Result result = s.Peek();
    if (result == Mp3Stream::Result::kError) return ReadResult::kError;
    // The frame that ends the range stays ahead: a later range may start with it.
    if (result == Mp3Stream::Result::kEnd || s.ahead.time >= s.rangeEnd) {
      s.rangeEnded = true;
      return ReadResult::kEndOfRange;
    }
    const RawFrame& current = s.Pass();
    // The MP3 decoder gives exactly one frame of samples per frame it can decode.
    if (!s.Decode(current)) continue;
    if (!s.ConvertFrame()) return ReadResult::kError;
    sample->data = s.buffer.data();
    sample->length = s.buffer.size();
    sample->time = current.time;
    sample->duration = s.TimeOf(s.frame->nb_samples);
    return ReadResult::kSample;
  }
}

}  // namespace media
