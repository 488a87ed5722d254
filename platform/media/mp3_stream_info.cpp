#include "platform/media/mp3_stream_info.h"

#include "platform/media/ffmpeg_handles.h"

#include <unistd.h>

#include <algorithm>
#include <deque>
#include <vector>

namespace media::detail {

namespace {

// How the demuxer reads a file: in blocks of this many bytes, each parsed
// whole; it looks at this many frames (it waits for a time stamp that an
// MP3 stream never gives) or, while the parameters are still unknown, up to
// this many bytes of frames.
constexpr std::int64_t kBlockBytes = 1024;
constexpr int kFramesLookedAt = 50;
constexpr std::int64_t kMostFrameBytes = 5'000'000;
// The demuxer's time base: a multiple of every MP3 sample rate.
constexpr AVRational kStreamTimeBase{1, 14112000};

class FirstFrames {
 public:
  FirstFrames(int file, const Mp3FileStart& start) : file_(file), start_(start), position_(start.firstFrame) {}
  ~FirstFrames() {
    if (parser_) av_parser_close(parser_);
  }
  FirstFrames(const FirstFrames&) = delete;
  FirstFrames& operator=(const FirstFrames&) = delete;

  // The parameters as the demuxer starts with them, and the decoder opened
  // on them.
  bool Start() {
    AVCodecParameters* initial = avcodec_parameters_alloc();
    if (!initial) return false;
    initial->codec_type = AVMEDIA_TYPE_AUDIO;
    initial->codec_id = AV_CODEC_ID_MP3;
    initial->bit_rate = start_.headerBitrate;
    context_.reset(avcodec_alloc_context3(nullptr));
    const bool copied = context_ && avcodec_parameters_to_context(context_.get(), initial) >= 0;
    avcodec_parameters_free(&initial);
    const AVCodec* decoder = avcodec_find_decoder(AV_CODEC_ID_MP3);
    if (!copied || !decoder || avcodec_open2(context_.get(), decoder, nullptr) < 0) return false;
    parser_ = av_parser_init(AV_CODEC_ID_MP3);
    if (!parser_) return false;
    parser_->flags |= PARSER_FLAG_USE_CODEC_TS;
    return packet_ && frame_;
  }

  // The parser and the decoder share the context, as in the demuxer: each
  // writes what it finds into it.
  void Run() {
    int frames = 0;
    std::int64_t frameBytes = 0;
    while (!(HasParameters() && frames >= kFramesLookedAt) && frameBytes < kMostFrameBytes) {
      std::vector<std::uint8_t> next;
      if (!NextFrame(&next)) break;
      frameBytes += static_cast<std::int64_t>(next.size());
      // The first frame is always decoded; later ones while a parameter is missing.
      if (frames == 0 || !HasParameters()) Decode(next);
      ++frames;
    }
  }

  bool HasParameters() const {
    const AVCodecContext& c = *context_;
    return c.codec_id != AV_CODEC_ID_NONE && c.frame_size != 0 && c.sample_fmt != AV_SAMPLE_FMT_NONE &&
           c.sample_rate != 0 && c.ch_layout.nb_channels != 0;
  }

  const AVCodecContext& context() const { return *context_; }

 private:
  bool NextFrame(std::vector<std::uint8_t>* frame) {
    while (queue_.empty()) {
      if (ended_) return false;
      std::uint8_t block[kBlockBytes];
      const std::int64_t wanted = std::clamp<std::int64_t>(start_.fileSize - position_, 0, kBlockBytes);
      const ssize_t got = wanted > 0 ? ::pread(file_, block, static_cast<std::size_t>(wanted), position_) : 0;
      if (got <= 0) {
        ended_ = true;
        Parse(nullptr, 0, -1, true);
      } else {
        Parse(block, static_cast<int>(got), position_, false);
        position_ += got;
      }
    }
    *frame = std::move(queue_.front());
    queue_.pop_front();
    return true;
  }

  // Parses a whole block (or, at the end, what the parser still holds).
  void Parse(const std::uint8_t* data, int size, std::int64_t position, bool flush) {
    bool gotOutput = flush;
    while (size > 0 || (flush && gotOutput)) {
      std::uint8_t* out = nullptr;
      int outSize = 0;
      const int used = av_parser_parse2(parser_, context_.get(), &out, &outSize, data, size, AV_NOPTS_VALUE,
                                        AV_NOPTS_VALUE, position);
      position = -1;
      if (used > 0) data += used;
      size -= used;
      gotOutput = outSize > 0;
      if (gotOutput) queue_.emplace_back(out, out + outSize);
    }
  }

  void Decode(const std::vector<std::uint8_t>& bytes) {
    av_packet_unref(packet_.get());
    if (av_new_packet(packet_.get(), static_cast<int>(bytes.size())) < 0) return;
    std::copy(bytes.begin(), bytes.end(), packet_->data);
    if (avcodec_send_packet(context_.get(), packet_.get()) < 0) return;
    avcodec_receive_frame(context_.get(), frame_.get());
  }

  int file_;
  const Mp3FileStart& start_;
  std::int64_t position_;
  bool ended_ = false;
  CodecHandle context_;
  AVCodecParserContext* parser_ = nullptr;
  PacketHandle packet_{av_packet_alloc()};
  FrameHandle frame_{av_frame_alloc()};
  std::deque<std::vector<std::uint8_t>> queue_;
};

// The stream's duration in the demuxer's time base: from the header frame's
// count of frames, else from the bytes after the first frame at the bitrate.
std::int64_t StreamDuration(const Mp3FileStart& start, std::int64_t bitrate) {
  if (start.headerFrames != 0) {
    return av_rescale_q(start.headerFrames, AVRational{start.samplesPerFrame, start.sampleRate}, kStreamTimeBase);
  }
  if (bitrate <= 0 || start.fileSize <= start.firstFrame) return AV_NOPTS_VALUE;
  return av_rescale(start.fileSize - start.firstFrame, 8LL * kStreamTimeBase.den, bitrate * kStreamTimeBase.num);
}

}  // namespace

bool ReadMp3StreamInfo(int file, const Mp3FileStart& start, Mp3StreamInfo* info) {
  QuietLogging();
  FirstFrames frames(file, start);
  if (!frames.Start()) return false;
  frames.Run();
  if (!frames.HasParameters()) return false;
  info->parameters = avcodec_parameters_alloc();
  if (!info->parameters || avcodec_parameters_from_context(info->parameters, &frames.context()) < 0) return false;

  const std::int64_t streamDuration = StreamDuration(start, info->parameters->bit_rate);
  const std::int64_t duration =
      streamDuration == AV_NOPTS_VALUE ? 0 : av_rescale_q(streamDuration, kStreamTimeBase, AV_TIME_BASE_Q);
  info->duration = duration > 0 ? duration : -1;
  info->bitrate = info->parameters->bit_rate;
  // Without a bitrate from the frames, the demuxer takes the file's size
  // over its duration.
  if (info->bitrate <= 0 && info->duration > 0 && start.fileSize > 0) {
    info->bitrate = static_cast<std::int64_t>(static_cast<double>(start.fileSize) * 8.0 * AV_TIME_BASE /
                                              static_cast<double>(info->duration));
  }
  return true;
}

}  // namespace media::detail
