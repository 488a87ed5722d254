#include "engine/finisher/quiet_point.h"
#include "engine/finisher/source_properties.h"
#include "tests/platform/media/audio_fixtures.h"

#include <gtest/gtest.h>

#include <functional>

using namespace audio_fixtures;

namespace {

std::vector<std::uint8_t> Bytes16(const std::vector<std::int16_t>& values) {
  std::vector<std::uint8_t> bytes;
  for (std::int16_t v : values) {
    bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
  }
  return bytes;
}

TEST(BufferLevel, IsSpreadPlusDistanceFromSilence) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::uint16_t bits;
    win::LONG level;
  };
  const Case cases[] = {
      {"16-bit silence", Bytes16({0, 0, 0, 0}), 16, 0},
      {"16-bit constant offset", Bytes16({-1000, -1000, -1000}), 16, 1000},
      {"16-bit square wave", Bytes16({100, -100, 100, -100}), 16, 100},
      {"16-bit square above zero", Bytes16({0, 200, 0, 200}), 16, 200},
      {"16-bit fraction truncated", Bytes16({0, 0, 0, 3}), 16, 2},  // 1.299 + 0.75
      {"16-bit full scale", Bytes16({32767, -32768}), 16, 32768},
      {"empty buffer", {}, 16, 0},
      {"8-bit silence", {128, 128, 128, 128}, 8, 0},
      {"8-bit square wave", {118, 138, 118, 138}, 8, 10},
      {"8-bit floor", {0, 0, 0}, 8, 128},
      {"8-bit extremes", {0, 255, 0, 255}, 8, 128},  // 127.5 + 0.5
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BufferLevel(c.bytes.data(), c.bytes.size(), c.bits), c.level) << c.what;
  }
}

std::vector<win::LONG> Levels(std::size_t count, win::LONG level) { return std::vector<win::LONG>(count, level); }

std::vector<win::LONG> With(std::vector<win::LONG> levels, std::size_t at, std::vector<win::LONG> values) {
  for (std::size_t i = 0; i < values.size(); ++i) levels[at + i] = values[i];
  return levels;
}

TEST(ChooseQuietestBuffer, WindowThenBufferArithmetic) {
  struct Case {
    const char* what;
    std::vector<win::LONG> levels;
    std::size_t expected;
  };
  const Case cases[] = {
      {"no buffers", {}, 0},
      {"silence throughout", Levels(100, 0), 0},
      {"one level throughout", Levels(100, 50), 0},
      // 100 buffers make windows of 3: [39,42) averages 115/4, the best.
      {"quietest buffer of the quietest window", With(Levels(100, 100), 40, {10, 5, 20}), 41},
      // A lone quiet buffer loses to a window that is quiet as a whole, and
      // the buffer search looks only inside the best window.
      {"window average beats a lone quiet buffer", With(With(Levels(100, 100), 0, {100, 0, 100}), 30, {20, 20, 20}),
       30},
      {"earlier of two equal windows", With(With(Levels(100, 100), 30, {7, 7, 7}), 60, {7, 7, 7}), 30},
      {"earlier of two equal buffers", With(Levels(100, 100), 51, {9, 9, 9}), 51},
      // 67 buffers make windows of 2; the last window holds one level. Its
      // average is 15/2 = 7.5, below the 24/3 = 8 of the pair of 12s: the sum
      // is divided by one more than the count.
      {"sum divided by one more than the count", With(With(Levels(67, 100), 10, {12, 12}), 66, {15}), 66},
      // Fewer than 34 buffers: three percent is no whole buffer, so each
      // buffer is a window of its own and the quietest one is chosen.
      {"short stretch picks the quietest buffer", {50, 40, 30, 5, 30, 5, 60}, 3},
      {"short stretch, all alike", {8, 8, 8}, 0},
  };
  for (const Case& c : cases) {
    win::LONG maxLevel = 0;
    for (win::LONG level : c.levels) maxLevel = std::max(maxLevel, level);
    EXPECT_EQ(ChooseQuietestBuffer(c.levels, maxLevel), c.expected) << c.what;
  }
}

// A tone with a short silence in each searched stretch.
class QuietPointTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    path_ = FreshFolder("quiet_point") + "track.mp3";
    MakeMp3(path_, {{7.0, 440}, {0.6, 0}, {20.4, 660}, {0.6, 0}, {7.4, 440}});  // 36 s
  }
  static inline std::string path_;
};

TEST_F(QuietPointTest, CutPointsLandInsideTheSilences) {
  media::SyncReader reader;
  ASSERT_TRUE(reader.Open(path_));
  SourceProperties source;
  ASSERT_TRUE(ReadSourceProperties(reader, &source));
  EXPECT_EQ(source.durationSeconds, 36u);
  EXPECT_EQ(source.bitrate, 128000u);
  EXPECT_EQ(source.channels, 2);
  EXPECT_EQ(source.sampleRate, 44100u);
  EXPECT_EQ(source.bitsPerSample, 16);

  std::int64_t start = -1, end = -1;
  ASSERT_TRUE(FindQuietestPoint(reader, 0, 20, source.bitsPerSample, &start));
  ASSERT_TRUE(FindQuietestPoint(reader, source.durationSeconds - 20, 20, source.bitsPerSample, &end));
  EXPECT_GE(start, 70'000'000);
  EXPECT_LE(start, 76'000'000);
  EXPECT_GE(end, 280'000'000);
  EXPECT_LE(end, 286'000'000);
}

// The quiet point as decoding the stretch three times finds it, each time
// on a reader of its own: count the buffers, measure their levels, then read
// up to the chosen one for its time.
std::int64_t ThreePassQuietPoint(const std::string& path, win::DWORD startSeconds, win::DWORD lengthSeconds) {
  const media::ReferenceTime start = static_cast<media::ReferenceTime>(startSeconds) * media::kUnitsPerSecond;
  const media::ReferenceTime length = static_cast<media::ReferenceTime>(lengthSeconds) * media::kUnitsPerSecond;
  media::SyncReader::Sample sample;
  auto pass = [&](const std::function<bool(std::size_t)>& take) {
    media::SyncReader reader;
    EXPECT_TRUE(reader.Open(path) && reader.SetRange(start, length));
    for (std::size_t i = 0; reader.GetNextSample(&sample) == media::SyncReader::ReadResult::kSample; ++i) {
      if (!take(i)) return;
    }
  };
  std::size_t count = 0;
  pass([&](std::size_t) { return ++count, true; });
  std::vector<win::LONG> levels(count, 0);
  win::LONG maxLevel = 0;
  pass([&](std::size_t i) {
    levels[i] = BufferLevel(sample.data, sample.length, 16);
    maxLevel = std::max(maxLevel, levels[i]);
    return i + 1 < count;
  });
  const std::size_t best = ChooseQuietestBuffer(levels, maxLevel);
  std::int64_t time = 0;
  pass([&](std::size_t i) { return i == best ? (time = sample.time, false) : true; });
  return time;
}

// One decode of each stretch finds what three did, for stretches searched
// one after another on one reader, onward and back, as the finisher and the
// transcode use it. The finisher's own two stretches also keep the buffers
// the three-pass search chose for these fixtures as this system's encoder
// makes them.
TEST(QuietPoint, OneDecodeFindsWhatThreeFound) {
  const std::string folder = FreshFolder("quiet_point_passes");
  struct Fixture {
    const char* name;
    std::vector<Segment> segments;
    Encoding encoding;
    win::DWORD seconds;
    std::int64_t startBuffer, endBuffer;
  };
  const Fixture fixtures[] = {
      {"gaps.mp3", {{7.0, 440}, {0.6, 0}, {20.4, 660}, {0.6, 0}, {7.4, 440}}, {}, 36, 270, 1075},
      {"no gaps.mp3", {{9.0, 440, 0.5}, {4.0, 660, 0.08}, {11.0, 220, 0.4}, {6.5, 880, 0.2}, {14.0, 330, 0.6}},
       {22050, 1, 64}, 44, 411, 968},
  };
  struct Stretch {
    win::DWORD start, length;
  };
  const Stretch stretches[] = {{0, 20}, {25, 20}, {12, 20}, {3, 5}, {40, 20}, {60, 20}};
  for (const Fixture& fixture : fixtures) {
    const std::string path = folder + fixture.name;
    MakeMp3(path, fixture.segments, fixture.encoding);
    media::SyncReader reader;
    ASSERT_TRUE(reader.Open(path));
    std::int64_t start = -1, end = -1;
    ASSERT_TRUE(FindQuietestPoint(reader, 0, 20, 16, &start));
    ASSERT_TRUE(FindQuietestPoint(reader, fixture.seconds - 20, 20, 16, &end));
    EXPECT_EQ(start, FrameTime(fixture.startBuffer)) << fixture.name;
    EXPECT_EQ(end, FrameTime(fixture.endBuffer)) << fixture.name;
    for (const Stretch& stretch : stretches) {
      SCOPED_TRACE(std::string(fixture.name) + " from " + std::to_string(stretch.start));
      std::int64_t time = -1;
      ASSERT_TRUE(FindQuietestPoint(reader, stretch.start, stretch.length, 16, &time));
      EXPECT_EQ(time, ThreePassQuietPoint(path, stretch.start, stretch.length));
    }
  }
}

TEST_F(QuietPointTest, AStretchWithoutBuffersGivesTimeZero) {
  media::SyncReader reader;
  ASSERT_TRUE(reader.Open(path_));
  std::int64_t time = -1;
  // A track shorter than twenty seconds puts its end search far past the end.
  ASSERT_TRUE(FindQuietestPoint(reader, static_cast<win::DWORD>(15 - 20), 20, 16, &time));
  EXPECT_EQ(time, 0);

  media::SyncReader unopened;
  EXPECT_FALSE(FindQuietestPoint(unopened, 0, 20, 16, &time));
  SourceProperties source;
  EXPECT_FALSE(ReadSourceProperties(unopened, &source));
}

}  // namespace
