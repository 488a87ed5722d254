/*
 * Checks the WMA writer end to end by feeding a 440 Hz PCM tone through SetProfile,
 * SetOutputFilename, SetInputProps, BeginWriting, WriteSample and EndWriting, in that order, in
 * 1152-frame buffers, then examining the written file with the fixture helpers. The tests write
 * every format the installed codec lists, feed inputs whose rate differs from the stream's, call
 * the writer in wrong states and with unsupported types, and load the container library's calls
 * directly.
 */
#include "platform/media/avformat_library.h"
#include "platform/media/codec_info.h"
#include "platform/media/writer.h"
#include "tests/platform/media/audio_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace audio_fixtures;
using media::CodecInfo;
using media::MediaType;
using media::StreamConfig;
using media::Writer;

namespace {

// Interleaved PCM of a 440 Hz tone.
std::vector<std::uint8_t> TonePcm(const MediaType& input, double seconds) {
  // The frame count truncates: 0.3 s at 44100 Hz gives 13230 frames, and each frame holds the same
  // value once per channel.
  const auto frames = static_cast<std::size_t>(seconds * input.wfx.nSamplesPerSec);
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < frames; ++i) {
    const double value = 0.5 * std::sin(2 * M_PI * 440.0 * static_cast<double>(i) / input.wfx.nSamplesPerSec);
    for (int c = 0; c < input.wfx.nChannels; ++c) {
      if (input.wfx.wBitsPerSample == 8) {
        // 8-bit PCM is unsigned around 128, and 127 * 0.5 = 63.5 rounds to ±64, so the bytes run
        // from 64 to 192.
        bytes.push_back(static_cast<std::uint8_t>(128 + std::lround(127 * value)));
      } else {
        // 16-bit PCM is signed and written low byte first, and its peak of 16383.5 rounds to
        // 16384.
        auto sample = static_cast<std::int16_t>(std::lround(32767 * value));
        bytes.push_back(static_cast<std::uint8_t>(sample & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((sample >> 8) & 0xFF));
      }
    }
  }
  return bytes;
}

// Writes `seconds` of tone in buffers of 1152 sample frames, as the reader
// hands them out.
bool WriteTone(const std::string& path, const StreamConfig& stream, const MediaType& input, double seconds) {
  Writer writer;
  media::Profile profile;
  profile.streams.push_back(stream);
  if (!writer.SetProfile(profile) || !writer.SetOutputFilename(path) || !writer.SetInputProps(0, input) ||
      !writer.BeginWriting()) {
    return false;
  }
  const std::vector<std::uint8_t> pcm = TonePcm(input, seconds);
  // nBlockAlign is the size of one sample frame, so for 4-byte frames a chunk is 1152 * 4 = 4608
  // bytes.
  const std::size_t chunk = 1152u * input.wfx.nBlockAlign;
  for (std::size_t at = 0; at < pcm.size(); at += chunk) {
    // The last chunk is shorter: 2 s of 44100 Hz 16-bit stereo is 352800 bytes, which gives 76
    // full chunks and a final one of 2592 bytes.
    const std::size_t length = std::min(chunk, pcm.size() - at);
    if (!writer.WriteSample(0, static_cast<media::ReferenceTime>(at), pcm.data() + at, length)) return false;
  }
  return writer.EndWriting();
}

TEST(WmaFormatTable, EveryInstalledFormatIsOneTheWriterProduces) {
  const std::string folder = FreshFolder("wma_table");
  const CodecInfo codecs = CodecInfo::Installed();
  ASSERT_EQ(codecs.GetCodecInfoCount(), 1u);
  for (std::uint32_t i = 0; i < codecs.GetCodecFormatCount(0); ++i) {
    StreamConfig config;
    ASSERT_TRUE(codecs.GetCodecFormat(0, i, &config));
    const media::WaveFormatEx& wfx = config.type.wfx;
    SCOPED_TRACE(std::to_string(wfx.nChannels) + " ch " + std::to_string(wfx.nSamplesPerSec) + " Hz " +
                 std::to_string(config.bitrate));
    EXPECT_EQ(config.type.subtype, media::Subtype::kWMAudioV8);
    ASSERT_TRUE(config.type.hasWaveFormatEx);
    EXPECT_EQ(wfx.wBitsPerSample, 16);
    const std::string path = folder + std::to_string(i) + ".wma";
    // The input has the format's own channels and rate, so no conversion takes part, and the
    // format index in the file name keeps every file apart.
    ASSERT_TRUE(WriteTone(path, config, media::PcmType(wfx.nChannels, wfx.nSamplesPerSec, 16), 0.3));
    const StreamFacts facts = Inspect(path);
    EXPECT_EQ(facts.codec, "wmav2");
    EXPECT_EQ(facts.sampleRate, static_cast<int>(wfx.nSamplesPerSec));
    EXPECT_EQ(facts.channels, wfx.nChannels);
  }
}

// Only one pass without variable bitrate is accepted. Other values, another setting name and a
// codec index past the single codec are refused, as is a format index equal to the count.
TEST(WmaFormatTable, TakesOnlyOnePassConstantBitrateSettings) {
  CodecInfo codecs = CodecInfo::Installed();
  EXPECT_TRUE(codecs.SetCodecEnumerationSetting(0, "_PASSESUSED", 1));
  EXPECT_TRUE(codecs.SetCodecEnumerationSetting(0, "_VBRENABLED", 0));
  EXPECT_FALSE(codecs.SetCodecEnumerationSetting(0, "_PASSESUSED", 2));
  EXPECT_FALSE(codecs.SetCodecEnumerationSetting(0, "_VBRENABLED", 1));
  EXPECT_FALSE(codecs.SetCodecEnumerationSetting(0, "_VBRQUALITY", 1));
  EXPECT_FALSE(codecs.SetCodecEnumerationSetting(1, "_PASSESUSED", 1));
  StreamConfig config;
  EXPECT_FALSE(codecs.GetCodecFormat(0, codecs.GetCodecFormatCount(0), &config));
}

// The stream keeps its own rate whatever rate the input has: the samples are
// converted, so the file plays as long as the input lasted.
TEST(Writer, ConvertsInputAtAnyRateToTheStreamRate) {
  const std::string folder = FreshFolder("writer_rates");
  struct Case {
    MediaType input;
    StreamConfig stream;
  };
  // The cases cover a matching rate, upward conversions (24000 to 32000, 22050 to 44100) and an
  // 8-bit input at 12000 Hz going to 22050 Hz. Each input rate differs, so each file name does
  // too.
  const Case cases[] = {
      {media::PcmType(2, 44100, 16), media::WmaFormat(2, 44100, 128000)},
      {media::PcmType(1, 24000, 16), media::WmaFormat(1, 32000, 32000)},
      {media::PcmType(2, 22050, 16), media::WmaFormat(2, 44100, 64000)},
      {media::PcmType(2, 12000, 8), media::WmaFormat(2, 22050, 32000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.input.wfx.nSamplesPerSec) + " Hz in");
    const std::string path = folder + std::to_string(c.input.wfx.nSamplesPerSec) + ".wma";
    ASSERT_TRUE(WriteTone(path, c.stream, c.input, 2.0));
    EXPECT_EQ(Probe(path, "stream=sample_rate"), std::to_string(c.stream.type.wfx.nSamplesPerSec));
    // Within 0.15 s of the 2 s fed in means the samples were converted, not just relabelled with
    // the stream's rate.
    EXPECT_NEAR(std::stod(Probe(path, "format=duration")), 2.0, 0.15);
  }
}

TEST(Writer, RefusesWhatItCannotWrite) {
  const std::string folder = FreshFolder("writer_refuses");
  Writer writer;
  media::Profile profile;
  // Each rejected SetProfile leaves the writer with no profile, which is why BeginWriting further
  // down still fails.
  EXPECT_FALSE(writer.SetProfile(profile));  // no stream
  StreamConfig pcmStream;
  pcmStream.type = media::PcmType(2, 44100, 16);
  pcmStream.bitrate = 1411200;
  profile.streams = {pcmStream};
  EXPECT_FALSE(writer.SetProfile(profile));  // not a WMA stream
  profile.streams = {media::WmaFormat(2, 96000, 128000)};
  EXPECT_FALSE(writer.SetProfile(profile));  // rate the encoder cannot take
  profile.streams = {media::WmaFormat(2, 44100, 128000), media::WmaFormat(2, 44100, 128000)};
  EXPECT_FALSE(writer.SetProfile(profile));  // two streams

  EXPECT_FALSE(writer.SetInputProps(0, media::PcmType(2, 44100, 24)));
  EXPECT_FALSE(writer.SetInputProps(0, media::PcmType(6, 44100, 16)));
  EXPECT_FALSE(writer.SetInputProps(1, media::PcmType(2, 44100, 16)));
  EXPECT_FALSE(writer.SetInputProps(0, media::WmaFormat(2, 44100, 128000).type));
  EXPECT_FALSE(writer.BeginWriting());  // no profile, input or file name yet

  profile.streams = {media::WmaFormat(2, 44100, 128000)};
  ASSERT_TRUE(writer.SetProfile(profile));
  ASSERT_TRUE(writer.SetInputProps(0, media::PcmType(2, 44100, 16)));
  const std::uint8_t bytes[6] = {};
  EXPECT_FALSE(writer.WriteSample(0, 0, bytes, 4));  // not begun
  ASSERT_TRUE(writer.SetOutputFilename(folder + "out.wma"));
  ASSERT_TRUE(writer.BeginWriting());
  // With 2 channels of 16 bits a frame is 4 bytes, so 6 bytes is one and a half frames and is
  // refused, while 4 bytes is accepted.
  EXPECT_FALSE(writer.WriteSample(0, 0, bytes, 6));  // half a sample frame
  EXPECT_TRUE(writer.WriteSample(0, 0, bytes, 4));
  EXPECT_TRUE(writer.EndWriting());
  EXPECT_FALSE(writer.EndWriting());

  Writer unwritable;
  ASSERT_TRUE(unwritable.SetProfile(profile));
  ASSERT_TRUE(unwritable.SetInputProps(0, media::PcmType(2, 44100, 16)));
  // The file lies in a subfolder the test never creates, so BeginWriting fails even though every
  // setting is valid.
  ASSERT_TRUE(unwritable.SetOutputFilename(folder + "missing/out.wma"));
  EXPECT_FALSE(unwritable.BeginWriting());
}

// The writer loads the container library itself: a library that is missing,
// or lacks one of the calls, gives no calls at all and says what is missing;
// the writer then fails to begin writing.
TEST(AvformatLibrary, GivesEveryCallOrNone) {
  media::detail::AvformatCalls calls;
  std::string error;
  EXPECT_FALSE(media::detail::LoadAvformatCalls("libtolvarine-no-such-library.so", &calls, &error));
  EXPECT_NE(error.find("libtolvarine-no-such-library.so"), std::string::npos) << error;
  // libavutil, named by its major version, loads but has no avformat_ calls, so the error names
  // one and no pointer is kept from the partial load.
  EXPECT_FALSE(media::detail::LoadAvformatCalls("libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR), &calls, &error));
  EXPECT_NE(error.find("avformat_"), std::string::npos) << error;
  EXPECT_EQ(calls.allocOutputContext, nullptr);
  EXPECT_EQ(calls.writeTrailer, nullptr);

  // With the real library both the first and the last call are filled, and Avformat() returns
  // non-null.
  ASSERT_TRUE(media::detail::LoadAvformatCalls(media::detail::AvformatLibraryName(), &calls, &error)) << error;
  EXPECT_NE(calls.allocOutputContext, nullptr);
  EXPECT_NE(calls.writeTrailer, nullptr);
  EXPECT_NE(media::detail::Avformat(), nullptr);
}

}  // namespace
