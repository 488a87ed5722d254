// An hour of broadcast through the program: the main window with the real
// engine, tuned by the user to a local station that sends ninety titled
// tracks of forty seconds sixty times faster than real time, into a rewind
// cache of 2 MB that keeps deleting its oldest tracks. The window plays the
// relay all along and keeps its cache index in step with the engine. The
// process's resident memory, sampled as the tracks go by, must be no larger
// in the last part of the hour than in its early part; the index must never
// hold more tracks than the cache can, and at the end it must name exactly
// the files left in the cache folder.
#include "platform/mediaplayer/media_player.h"
#include "tests/e2e/support/fast_station.h"
#include "tests/memory/memory_sampler.h"
#include "tests/memory/program_run.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace memory_test {
namespace {

using e2e::IcyBroadcast;

constexpr int kTracks = 90;
constexpr int kTrackSeconds = 40;
constexpr int kSpeed = 60;
constexpr int kCacheLimitMB = 2;
// A forty-second track at 128 kbit/s is about 640 kB: three fit under the
// limit, and the newest may be indexed a moment before the oldest goes.
constexpr size_t kMostTracksIndexed = 4;

class ProgramLongStream : public ProgramRun {};

TEST_F(ProgramLongStream, AnHourOfBroadcastLeavesTheMemoryWhereItWasAndTheIndexInStep) {
  std::vector<std::string> tones;
  for (int frequency : {440, 550, 660}) tones.push_back(e2e::ToneMp3(folder_, frequency, kTrackSeconds));
  for (const std::string& tone : tones) ASSERT_FALSE(tone.empty()) << "ffmpeg made no track";
  std::unique_ptr<icy_station::ScriptedStation> station;
  {
    IcyBroadcast hour;
    for (int i = 1; i <= kTracks; ++i) {
      hour.Add("Artist " + std::to_string(i) + " - Song " + std::to_string(i), tones[static_cast<size_t>(i) % 3]);
    }
    station = std::make_unique<icy_station::ScriptedStation>(std::vector{e2e::PacedBroadcast(hour, kSpeed)});
  }

  MemorySampler sampler([this] { return filesCached_.load(); });
  ASSERT_TRUE(TuneIn(station->Url("/live"), kCacheLimitMB));
  ASSERT_TRUE(PumpUntil([&] { return ShowsTrackLabels(); }, 30000)) << Label("lblMessage")->text().toStdString();
  // The last track is still open when the broadcast ends; the one before it
  // is the last one finished.
  size_t mostIndexed = 0;
  ASSERT_TRUE(PumpUntil(
      [&] {
        mostIndexed = std::max(mostIndexed, IndexedFiles().size());
        return filesCached_ >= kTracks - 1;
      },
      4 * 60 * 1000))
      << filesCached_ << " tracks cached";
  sampler.Stop();

  // The window followed the broadcast to its last title and still plays the relay.
  EXPECT_TRUE(PumpUntil([&] { return Label("lblTrack")->text() == "Song " + QString::number(kTracks); }, 10000))
      << Label("lblTrack")->text().toStdString();
  EXPECT_TRUE(Main().Session().Player().URL().startsWith("http://127.0.0.1:"));
  EXPECT_TRUE(Messages().isEmpty()) << Messages().join("|").toStdString();

  // The index followed every report: no row for a deleted file, no file
  // without its row.
  EXPECT_LE(mostIndexed, kMostTracksIndexed);
  EXPECT_GE(filesDeleted_, static_cast<size_t>(kTracks - 1) - kMostTracksIndexed);
  PumpUntil([&] { return IndexedFiles() == FilesInCache(); }, 10000);
  EXPECT_EQ(IndexedFiles(), FilesInCache());
  EXPECT_FALSE(FilesInCache().empty());

  ExpectNoGrowth(sampler, kTracks);
}

}  // namespace
}  // namespace memory_test
