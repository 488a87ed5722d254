#include "platform/media/sync_reader.h"

#include "platform/media/ffmpeg_handles.h"
#include "platform/media/mp3_stream.h"

#include <algorithm>
#include <deque>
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

  bool fresh = true;        // nothing read since the stream was (re)wound
  bool frameHeld = false;   // `packet` holds the first frame of the range
  bool ended = false;
  ReferenceTime rangeEnd = kNoEnd;
  ReferenceTime heldTime = 0;

  ~State() {
    av_channel_layout_uninit(&resamplerLayout);
    av_channel_layout_uninit(&outLayout);
  }

  ReferenceTime TimeOf(std::int64_t samples) const {
    return av_rescale_rnd(samples, kUnitsPerSecond, outRate, AV_ROUND_DOWN);
  }

  // Reads the next frame into `into` and gives its time. kEnd or kError when
  // there is none.
  Mp3Stream::Result ReadFrame(AVPacket* into, ReferenceTime* time) {
    Mp3Stream::Frame next;
    const Mp3Stream::Result result = stream.Next(&next);
    if (result != Mp3Stream::Result::kFrame) return result;
    fresh = false;
    av_packet_unref(into);
    if (av_new_packet(into, next.size) < 0) return Mp3Stream::Result::kError;
    std::copy_n(next.data, next.size, into->data);
    *time = TimeOf(next.firstSample);
    return result;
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
  bool Decode(const AVPacket* source) {
    if (avcodec_send_packet(decoder.get(), source) < 0) return false;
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
  if (!s.fresh && !s.stream.Rewind()) return false;
  s.fresh = true;
  s.frameHeld = false;
  s.ended = false;
  s.resampler.reset();
  avcodec_flush_buffers(s.decoder.get());
  s.rangeEnd = duration == 0 || start > kNoEnd - duration ? kNoEnd : start + duration;

  // Walk to the first frame of the range without decoding, keeping the last
  // few frames before it to prime the decoder with.
  std::deque<PacketHandle> priming;
  for (;;) {
    ReferenceTime time = 0;
    const Mp3Stream::Result result = s.ReadFrame(s.packet.get(), &time);
    if (result == Mp3Stream::Result::kError) return false;
    if (result == Mp3Stream::Result::kEnd) {
      s.ended = true;
      break;
    }
    if (time >= start) {
      s.frameHeld = true;
      s.heldTime = time;
      break;
    }
    priming.emplace_back(av_packet_clone(s.packet.get()));
    if (!priming.back()) return false;
    if (priming.size() > kPrimingFrames) priming.pop_front();
  }
  for (const PacketHandle& earlier : priming) s.Decode(earlier.get());
  return true;
}

SyncReader::ReadResult SyncReader::GetNextSample(Sample* sample) {
  if (!state_) return ReadResult::kError;
  State& s = *state_;
  for (;;) {
    if (s.ended) return ReadResult::kEndOfRange;
    ReferenceTime time = s.heldTime;
    if (s.frameHeld) {
      s.frameHeld = false;
    } else {
      const Mp3Stream::Result result = s.ReadFrame(s.packet.get(), &time);
      if (result == Mp3Stream::Result::kError) return ReadResult::kError;
      if (result == Mp3Stream::Result::kEnd) s.ended = true;
      if (s.ended) return ReadResult::kEndOfRange;
    }
    if (time >= s.rangeEnd) {
      s.ended = true;
      return ReadResult::kEndOfRange;
    }
    // The MP3 decoder gives exactly one frame of samples per frame it can decode.
    if (!s.Decode(s.packet.get())) continue;
    if (!s.ConvertFrame()) return ReadResult::kError;
    sample->data = s.buffer.data();
    sample->length = s.buffer.size();
    sample->time = time;
    sample->duration = s.TimeOf(s.frame->nb_samples);
    return ReadResult::kSample;
  }
}

}  // namespace media
