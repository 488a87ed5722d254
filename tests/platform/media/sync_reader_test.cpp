#include "platform/media/mp3_frames.h"
#include "platform/media/sync_reader.h"
#include "tests/platform/media/audio_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

using namespace audio_fixtures;
using media::MediaType;
using media::SyncReader;

namespace {

constexpr double kFrameSeconds = 1152.0 / 44100.0;

struct Buffer {
  media::ReferenceTime time;
  std::size_t length;
  double rms;
};

double Rms(const SyncReader::Sample& sample) {
  const auto* values = reinterpret_cast<const std::int16_t*>(sample.data);
  const std::size_t n = sample.length / 2;
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += static_cast<double>(values[i]) * values[i];
  return n ? std::sqrt(sum / n) : 0;
}

std::vector<Buffer> ReadAllBuffers(SyncReader& reader) {
  std::vector<Buffer> buffers;
  SyncReader::Sample sample;
  while (reader.GetNextSample(&sample) == SyncReader::ReadResult::kSample) {
    buffers.push_back({sample.time, sample.length, Rms(sample)});
  }
  return buffers;
}

// One second of silence, one of a loud tone, one of silence.
class SyncReaderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = FreshFolder("sync_reader");
    path_ = folder_ + "tone.mp3";
    MakeMp3(path_, {{1.0, 0}, {1.0, 1000, 0.5}, {1.0, 0}});
  }
  static inline std::string folder_;
  static inline std::string path_;
};

TEST_F(SyncReaderTest, DescribesTheFileAndItsDecodedFormat) {
  SyncReader reader;
  ASSERT_TRUE(reader.Open(path_));
  std::uint64_t duration = 0, bitrate = 0;
  ASSERT_TRUE(reader.GetAttribute("Duration", &duration));
  ASSERT_TRUE(reader.GetAttribute("Bitrate", &bitrate));
  EXPECT_EQ(bitrate, 128000u);
  const double probed = std::stod(Probe(path_, "format=duration"));
  EXPECT_NEAR(static_cast<double>(duration) / 1e7, probed, kFrameSeconds);
  EXPECT_FALSE(reader.GetAttribute("Author", &duration));

  MediaType type;
  ASSERT_TRUE(reader.GetOutputFormat(&type));
  EXPECT_EQ(type.subtype, media::Subtype::kPCM);
  ASSERT_TRUE(type.hasWaveFormatEx);
  EXPECT_EQ(type.wfx.nChannels, 2);
  EXPECT_EQ(type.wfx.nSamplesPerSec, 44100u);
  EXPECT_EQ(type.wfx.wBitsPerSample, 16);
  EXPECT_EQ(type.wfx.nBlockAlign, 4);
}

TEST_F(SyncReaderTest, HandsOutOneBufferPerFrameAtItsTimeWithItsSound) {
  SyncReader reader;
  ASSERT_TRUE(reader.Open(path_));
  std::vector<Buffer> buffers = ReadAllBuffers(reader);
  ASSERT_EQ(buffers.size(), ProbeFrames(path_).size());
  for (std::size_t i = 0; i < buffers.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(buffers[i].time, FrameTime(static_cast<std::int64_t>(i)));
    EXPECT_EQ(buffers[i].length, 1152u * 4);
    const double start = static_cast<double>(buffers[i].time) / 1e7;
    if (start > 1.1 && start < 1.85) {
      EXPECT_GT(buffers[i].rms, 0.3 * 32767);
    }
    if (start < 0.9 || start > 2.15) {
      EXPECT_LT(buffers[i].rms, 50);
    }
  }
  SyncReader::Sample sample;
  EXPECT_EQ(reader.GetNextSample(&sample), SyncReader::ReadResult::kEndOfRange);
}

TEST_F(SyncReaderTest, RangesHoldTheBuffersThatStartInsideThem) {
  SyncReader reader;
  ASSERT_TRUE(reader.Open(path_));
  const std::size_t total = ReadAllBuffers(reader).size();

  // Well inside the tone: the first buffer of the range already sounds at
  // full level, because the decoder was primed with the frames before it.
  ASSERT_TRUE(reader.SetRange(15'000'000, 5'000'000));
  std::vector<Buffer> inTone = ReadAllBuffers(reader);
  const std::int64_t first = static_cast<std::int64_t>(std::ceil(1.5 / kFrameSeconds));
  const std::int64_t past = static_cast<std::int64_t>(std::ceil(2.0 / kFrameSeconds));
  ASSERT_EQ(inTone.size(), static_cast<std::size_t>(past - first));
  EXPECT_EQ(inTone.front().time, FrameTime(first));
  EXPECT_GT(inTone.front().rms, 0.3 * 32767);

  struct Case {
    media::ReferenceTime start, duration;
    std::size_t count;
    media::ReferenceTime firstTime;
  };
  const Case cases[] = {
      {0, 2'000'000, 8, 0},                                // going back to the start
      {FrameTime(10), FrameTime(1), 1, FrameTime(10)},     // exactly one frame
      {FrameTime(10) + 1, FrameTime(1) + 1, 1, FrameTime(11)},  // a frame begun before the start is left out
      {FrameTime(100), 0, total - 100, FrameTime(100)},    // duration 0 reads to the end
      {100'000'000, 10'000'000, 0, 0},                     // past the end: nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    ASSERT_TRUE(reader.SetRange(c.start, c.duration));
    std::vector<Buffer> buffers = ReadAllBuffers(reader);
    ASSERT_EQ(buffers.size(), c.count);
    if (c.count) {
      EXPECT_EQ(buffers.front().time, c.firstTime);
    }
  }
  EXPECT_FALSE(reader.SetRange(-1, 10));
  EXPECT_FALSE(reader.SetRange(0, -1));
}

// Every buffer of a range: its time and its bytes.
struct Decoded {
  media::ReferenceTime time;
  std::string bytes;
  bool operator==(const Decoded&) const = default;
};

std::vector<Decoded> ReadRange(SyncReader& reader, media::ReferenceTime start, media::ReferenceTime duration,
                               std::size_t atMost = SIZE_MAX) {
  std::vector<Decoded> buffers;
  EXPECT_TRUE(reader.SetRange(start, duration));
  SyncReader::Sample sample;
  while (buffers.size() < atMost && reader.GetNextSample(&sample) == SyncReader::ReadResult::kSample) {
    buffers.push_back({sample.time, std::string(reinterpret_cast<const char*>(sample.data), sample.length)});
  }
  return buffers;
}

// A range gives the same buffers, to the byte, whatever was read before it:
// a range further on is reached by reading on, one before by starting over.
TEST_F(SyncReaderTest, ARangeDecodesAlikeWhateverWasReadBefore) {
  struct Range {
    media::ReferenceTime start, duration;
    std::size_t atMost = SIZE_MAX;  // stop reading the range after this many buffers
  };
  // The tone lies in frames 39 to 76: ranges start inside it, where a
  // decoder primed differently would give other samples.
  const Range second{FrameTime(50), FrameTime(20)};
  const Range cases[][3] = {
      {{0, FrameTime(50)}, second, {FrameTime(70), 0}},                // back to back
      {{0, FrameTime(40)}, {FrameTime(72), FrameTime(3)}, second},     // on, then back
      {{0, FrameTime(60)}, second, second},                            // overlapping, then the same again
      {{FrameTime(40), 0, 5}, {FrameTime(45), FrameTime(3)}, {FrameTime(46), 1}},  // after a range left half-read
      {{FrameTime(40) + 1, FrameTime(2)}, {FrameTime(43), FrameTime(1)}, {FrameTime(44), 0}},  // a frame apart
      {{200'000'000, 0}, second, {FrameTime(60), FrameTime(10)}},      // past the end, then on from the start
  };
  SyncReader reader;
  ASSERT_TRUE(reader.Open(path_));
  for (const auto& sequence : cases) {
    for (const Range& range : sequence) {
      SCOPED_TRACE(std::to_string(range.start) + " + " + std::to_string(range.duration));
      SyncReader fresh;
      ASSERT_TRUE(fresh.Open(path_));
      const std::vector<Decoded> expected = ReadRange(fresh, range.start, range.duration, range.atMost);
      EXPECT_TRUE(ReadRange(reader, range.start, range.duration, range.atMost) == expected);
    }
  }
}

// A work file begins and ends wherever the stream was cut, usually inside a
// frame: only the whole frames between are read.
TEST_F(SyncReaderTest, PassesOverHalfFramesAtBothEnds) {
  const std::string whole = ReadAll(path_);
  const std::string cut = folder_ + "cut.mp3";
  std::ofstream(cut, std::ios::binary) << whole.substr(1000, whole.size() - 1200);
  std::vector<ProbedFrame> probed = ProbeFrames(cut);
  ASSERT_FALSE(probed.empty());
  ASSERT_GT(probed.front().offset, 0);
  ASSERT_LT(probed.back().length, probed.front().length);  // ffprobe lists the half frame at the end too
  probed.pop_back();

  media::Mp3FrameReader frames;
  ASSERT_TRUE(frames.Open(cut));
  media::Mp3FrameReader::Frame frame;
  for (const ProbedFrame& expected : probed) {
    ASSERT_TRUE(frames.Next(&frame));
    EXPECT_EQ(frame.offset, expected.offset);
    EXPECT_EQ(frame.length, expected.length);
  }
  EXPECT_FALSE(frames.Next(&frame));

  SyncReader reader;
  ASSERT_TRUE(reader.Open(cut));
  std::vector<Buffer> buffers = ReadAllBuffers(reader);
  ASSERT_EQ(buffers.size(), probed.size());
  EXPECT_EQ(buffers.front().time, 0);
}

TEST_F(SyncReaderTest, RefusesFilesThatAreNotMp3) {
  const std::string text = folder_ + "notes.mp3";
  std::ofstream(text) << std::string(5000, 'x');
  SyncReader reader;
  EXPECT_FALSE(reader.Open(text));
  EXPECT_FALSE(reader.Open(folder_ + "missing.mp3"));
  std::uint64_t value = 0;
  EXPECT_FALSE(reader.GetAttribute("Duration", &value));
  EXPECT_FALSE(reader.SetRange(0, 0));
  media::Mp3FrameReader frames;
  EXPECT_FALSE(frames.Open(text));
}

}  // namespace
