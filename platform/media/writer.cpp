/*
 * Encodes PCM given to input 0 into a single WMA version 2 stream in an ASF file through FFmpeg.
 * SetProfile, SetOutputFilename and SetInputProps store the stream format, path and input format
 * in State, and each is refused once writing has begun. BeginWriting then opens the muxer, encoder
 * and resampler together. Each WriteSample converts its frames to planar float at the stream's
 * rate, queues them in an audio fifo, encodes every whole encoder frame the fifo holds and writes
 * the packets as they come out. EndWriting flushes the resampler, then the fifo, then the encoder,
 * and writes the trailer.
 */
#include "platform/media/writer.h"

#include "platform/media/avformat_library.h"
#include "platform/media/ffmpeg_handles.h"

#include <vector>

namespace media {

namespace {

using namespace detail;

// The listed input formats are every combination of these: 7 rates × 2 channel counts × 2 sample
// sizes = 28. GetInputFormat maps an index onto them.
constexpr std::uint32_t kInputRates[] = {48000, 44100, 32000, 22050, 16000, 11025, 8000};
constexpr std::uint16_t kInputChannels[] = {2, 1};
constexpr std::uint16_t kInputBits[] = {16, 8};
constexpr std::uint32_t kInputFormatCount =
    std::size(kInputRates) * std::size(kInputChannels) * std::size(kInputBits);

// Input accepted by SetInputProps is interleaved PCM with one or two channels and 8 or 16 bits, at
// any positive rate, since the resampler converts the rate.
bool IsUsableInput(const MediaType& type) {
  const WaveFormatEx& wfx = type.wfx;
  return type.subtype == Subtype::kPCM && type.hasWaveFormatEx && (wfx.nChannels == 1 || wfx.nChannels == 2) &&
         (wfx.wBitsPerSample == 8 || wfx.wBitsPerSample == 16) && wfx.nSamplesPerSec > 0;
}

// A stream format passes only with a WMA V8 subtype, one or two channels, a rate from 1 to 48000
// and a positive bitrate, which becomes the encoder's bit rate.
bool IsWritableStream(const StreamConfig& config) {
  const WaveFormatEx& wfx = config.type.wfx;
  return config.type.subtype == Subtype::kWMAudioV8 && config.type.hasWaveFormatEx &&
         (wfx.nChannels == 1 || wfx.nChannels == 2) && wfx.nSamplesPerSec > 0 && wfx.nSamplesPerSec <= 48000 &&
         config.bitrate > 0;
}

}  // namespace

struct Writer::State {
  Profile profile;
  bool hasProfile = false;
  std::string path;
  MediaType input;
  bool hasInput = false;

  // Set by Open. `output` stays non-null afterwards, even when Open stops part way, so
  // BeginWriting is refused from then on and each Writer writes at most one file.
  const AvformatCalls* avformat = nullptr;
  AVFormatContext* output = nullptr;
  CodecHandle encoder;
  AVStream* stream = nullptr;
  ResamplerHandle resampler;
  FifoHandle fifo;
  FrameHandle frame{av_frame_alloc()};
  PacketHandle packet{av_packet_alloc()};
  // One float buffer per output channel, reused by Resample as the converter's planar output
  // before the samples go into the fifo.
  std::vector<std::vector<float>> planes;
  // Counts the samples sent to the encoder, including the silence that pads the last frame, and
  // serves as the next frame's pts in the 1/rate time base.
  std::int64_t samplesEncoded = 0;
  bool writing = false;

  ~State() {
    if (output) {
      if (!(output->oformat->flags & AVFMT_NOFILE)) avformat->close(&output->pb);
      avformat->freeContext(output);
    }
  }

  // The caller has checked for one writable stream and a usable input. The encoder is opened
  // before its parameters are copied into the stream, and the file is opened before the header is
  // written.
  bool Open() {
    const StreamConfig& config = profile.streams.front();
    const WaveFormatEx& wfx = config.type.wfx;
    avformat = Avformat();
    if (!avformat || avformat->allocOutputContext(&output, nullptr, "asf", path.c_str()) < 0) return false;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_WMAV2);
    if (!codec) return false;
    encoder.reset(avcodec_alloc_context3(codec));
    if (!encoder) return false;
    AVCodecContext* context = encoder.get();
    context->sample_fmt = AV_SAMPLE_FMT_FLTP;
    context->sample_rate = static_cast<int>(wfx.nSamplesPerSec);
    av_channel_layout_default(&context->ch_layout, wfx.nChannels);
    context->bit_rate = config.bitrate;
    context->time_base = AVRational{1, context->sample_rate};
    // Containers that need codec headers up front get them as extradata.
    if (output->oformat->flags & AVFMT_GLOBALHEADER) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(context, codec, nullptr) < 0) return false;

    stream = avformat->newStream(output, nullptr);
    if (!stream || avcodec_parameters_from_context(stream->codecpar, context) < 0) return false;
    stream->time_base = context->time_base;
    if (avformat->open(&output->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
    if (avformat->writeHeader(output, nullptr) < 0) return false;

    AVChannelLayout inLayout{};
    av_channel_layout_default(&inLayout, input.wfx.nChannels);
    SwrContext* raw = nullptr;
    // 8-bit PCM is unsigned and 16-bit PCM is signed, both interleaved, which matches the packed
    // U8 and S16 formats.
    const AVSampleFormat inFormat = input.wfx.wBitsPerSample == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
    int made = swr_alloc_set_opts2(&raw, &context->ch_layout, AV_SAMPLE_FMT_FLTP, context->sample_rate, &inLayout,
                                   inFormat, static_cast<int>(input.wfx.nSamplesPerSec), 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    if (made < 0) return false;
    resampler.reset(raw);
    if (swr_init(raw) < 0) return false;

    // Starts with room for one encoder frame, and av_audio_fifo_write enlarges it as needed.
    fifo.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, context->ch_layout.nb_channels, context->frame_size));
    if (!fifo || !frame || !packet) return false;
    planes.resize(static_cast<std::size_t>(context->ch_layout.nb_channels));
    return true;
  }

  // Resamples `count` input frames (none to drain the resampler) into the fifo.
  bool Resample(const std::uint8_t* data, int count) {
    // This is an upper bound on the output for `count` input frames plus what the resampler still
    // holds, so one convert call moves all of it into the planes.
    int capacity = swr_get_out_samples(resampler.get(), count);
    if (capacity < 0) return false;
    std::vector<std::uint8_t*> pointers;
    for (std::vector<float>& plane : planes) {
      plane.resize(static_cast<std::size_t>(capacity) + 1);
      pointers.push_back(reinterpret_cast<std::uint8_t*>(plane.data()));
    }
    const std::uint8_t* in[] = {data};
    // A null input with a count of 0, as EndWriting passes, makes the resampler flush what it has
    // buffered.
    int converted = swr_convert(resampler.get(), pointers.data(), capacity, data ? in : nullptr, count);
    if (converted < 0) return false;
    // Succeeds only if the fifo took every converted sample.
    return av_audio_fifo_write(fifo.get(), reinterpret_cast<void**>(pointers.data()), converted) == converted;
  }

  // Writes every packet the encoder has ready. EAGAIN (more input needed) and EOF (flushed) both
  // end the loop with success.
  bool Drain() {
    for (;;) {
      int result = avcodec_receive_packet(encoder.get(), packet.get());
      if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
      if (result < 0) return false;
      // The muxer may change the stream time base while writing the header, so packet times are
      // converted from the encoder's 1/rate.
      av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
      packet->stream_index = stream->index;
      if (avformat->writeFrame(output, packet.get()) < 0) return false;
    }
  }

  // Encodes whole encoder frames from the fifo; with `padLast` a last partial
  // frame is filled up with silence.
  bool EncodeFromFifo(bool padLast) {
    const int frameSize = encoder->frame_size;
    // Without padLast, a tail shorter than a frame stays in the fifo for the next write. Example:
    // with frame size N and 2.5N samples queued, a write encodes two frames and leaves 0.5N;
    // EndWriting later encodes that half followed by N/2 samples of silence.
    while (av_audio_fifo_size(fifo.get()) >= frameSize || (padLast && av_audio_fifo_size(fifo.get()) > 0)) {
      av_frame_unref(frame.get());
      frame->nb_samples = frameSize;
      frame->format = encoder->sample_fmt;
      frame->sample_rate = encoder->sample_rate;
      if (av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout) < 0) return false;
      if (av_frame_get_buffer(frame.get(), 0) < 0) return false;
      // Silencing comes before the fifo read, so a short final read leaves the frame's tail
      // silent.
      av_samples_set_silence(frame->extended_data, 0, frameSize, encoder->ch_layout.nb_channels,
                             encoder->sample_fmt);
      if (av_audio_fifo_read(fifo.get(), reinterpret_cast<void**>(frame->extended_data), frameSize) < 0) {
        return false;
      }
      frame->pts = samplesEncoded;
      samplesEncoded += frameSize;
      if (avcodec_send_frame(encoder.get(), frame.get()) < 0 || !Drain()) return false;
    }
    return true;
  }
};

Writer::Writer() : state_(std::make_unique<State>()) {}
Writer::~Writer() = default;

bool Writer::SetProfile(const Profile& profile) {
  // Only one stream is supported, so a profile with any other number of streams is refused.
  if (state_->writing || profile.streams.size() != 1 || !IsWritableStream(profile.streams.front())) return false;
  state_->profile = profile;
  state_->hasProfile = true;
  return true;
}

bool Writer::SetOutputFilename(const std::string& path) {
  if (state_->writing || path.empty()) return false;
  state_->path = path;
  return true;
}

std::uint32_t Writer::GetInputFormatCount(std::uint32_t input) const { return input == 0 ? kInputFormatCount : 0; }

bool Writer::GetInputFormat(std::uint32_t input, std::uint32_t index, MediaType* type) const {
  // Indices 0–6 are stereo 16-bit, 7–13 stereo 8-bit, 14–20 mono 16-bit and 21–27 mono 8-bit, each
  // at the listed rates in order. For example, index 9 gives channels [9 / 14 = 0] → 2, rate [9 %
  // 7 = 2] → 32000 and bits [(9 % 14) / 7 = 1] → 8.
  if (input != 0 || index >= kInputFormatCount) return false;
  const std::size_t rates = std::size(kInputRates);
  const std::size_t perChannel = rates * std::size(kInputBits);
  *type = PcmType(kInputChannels[index / perChannel], kInputRates[index % rates],
                  kInputBits[(index % perChannel) / rates]);
  return true;
}

bool Writer::SetInputProps(std::uint32_t input, const MediaType& type) {
  if (state_->writing || input != 0 || !IsUsableInput(type)) return false;
  // The stored format is rebuilt from just the channels, rate and bits.
  state_->input = PcmType(type.wfx.nChannels, type.wfx.nSamplesPerSec, type.wfx.wBitsPerSample);
  state_->hasInput = true;
  return true;
}

bool Writer::BeginWriting() {
  State& s = *state_;
  if (s.writing || !s.hasProfile || !s.hasInput || s.path.empty() || s.output) return false;
  QuietLogging();
  if (!s.Open()) return false;
  s.writing = true;
  return true;
}

bool Writer::WriteSample(std::uint32_t input, ReferenceTime time, const std::uint8_t* data, std::size_t length) {
  State& s = *state_;
  const std::size_t blockAlign = s.input.wfx.nBlockAlign;
  // Lengths must be whole input blocks: with a 4-byte block, 4096 bytes are 1024 frames, and 4095
  // bytes fail. `time` is not used.
  if (!s.writing || input != 0 || !data || blockAlign == 0 || length % blockAlign != 0) return false;
  // Empty data still needs a non-null pointer, and it succeeds without touching the encoder.
  if (length == 0) return true;
  return s.Resample(data, static_cast<int>(length / blockAlign)) && s.EncodeFromFifo(false);
}

bool Writer::EndWriting() {
  State& s = *state_;
  if (!s.writing) return false;
  // Cleared first, so whatever fails below, no later WriteSample or EndWriting is accepted.
  s.writing = false;
  // Resampler leftovers go into the fifo before its last partial frame is padded and encoded. Only
  // after that is the encoder flushed with a null frame.
  if (!s.Resample(nullptr, 0) || !s.EncodeFromFifo(true)) return false;
  if (avcodec_send_frame(s.encoder.get(), nullptr) < 0 || !s.Drain()) return false;
  if (s.avformat->writeTrailer(s.output) < 0) return false;
  return s.avformat->close(&s.output->pb) >= 0;
}

}  // namespace media
