// An hour of broadcast through the whole engine, sent sixty times faster
// than real time: sixty tracks of a minute, each cut, finished, cached into a
// cache whose small limit keeps deleting, some recorded, the relay played
// all along. The process's resident memory, sampled as the tracks go by,
// must be no larger in the last part of the hour than in its early part.
#include "engine/application/application_interface.h"
#include "tests/e2e/support/engine_run.h"
#include "tests/e2e/support/fast_station.h"
#include "tests/e2e/support/local_services.h"
#include "tests/e2e/support/process_state.h"
#include "tests/e2e/support/run_checks.h"
#include "tests/e2e/support/wait_until.h"
#include "tests/memory/memory_sampler.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace e2e;
using namespace tolvarine_stream;

constexpr int kTracks = 60;
constexpr int kTrackSeconds = 60;
constexpr int kSpeed = 60;
// Every sixth artist is one the user records.
constexpr const char* kRecordedArtist = "Kept Artist";
TEST(LongStream, AnHourOfBroadcastLeavesTheMemoryWhereItWas) {
  if (!HaveProgram("python3") || !HaveProgram("ffmpeg") || !RelayListener::Available()) {
    GTEST_SKIP() << "python3, ffmpeg or gst-launch-1.0 is missing";
  }
  const std::string folder = FreshTestFolder("long-stream");
  std::vector<std::string> tones;
  for (int frequency : {440, 550, 660}) tones.push_back(ToneMp3(folder, frequency, kTrackSeconds));
  for (const std::string& tone : tones) ASSERT_FALSE(tone.empty()) << "ffmpeg made no track";

  std::unique_ptr<icy_station::ScriptedStation> station;
  {
    IcyBroadcast hour;
    for (int i = 1; i <= kTracks; ++i) {
      const std::string artist = i % 6 == 0 ? std::string(kRecordedArtist) + " " + std::to_string(i)
                                            : "Artist " + std::to_string(i);
      hour.Add(artist + " - Song " + std::to_string(i), tones[static_cast<size_t>(i) % tones.size()]);
    }
    station = std::make_unique<icy_station::ScriptedStation>(std::vector{PacedBroadcast(hour, kSpeed)});
  }
  RunServices services;
  ASSERT_TRUE(services.Start(station->Url("/live"), folder));
  EngineRun run(folder, PlayerSettings{3, 1, true, 1, {kRecordedArtist}});
  ASSERT_TRUE(run.Open()) << run.Error();

  memory_test::MemorySampler sampler([&run] { return run.CachedTracks().size(); });
  run.TuneIn(kPickedStationName, kPickedStationKbps);
  // The last track is still open when the broadcast ends; the one before it
  // is the last one finished.
  ASSERT_TRUE(WaitUntil([&] { return run.CachedTracks().size() >= kTracks - 1; }, 10 * 60 * 1000))
      << run.CachedTracks().size() << " tracks cached";
  sampler.Stop();
  run.Stop();
  station->Stop();

  memory_test::ExpectNoGrowth(sampler, kTracks);

  // The cache kept deleting, and the recorded artists were recorded.
  EXPECT_GE(run.Count(kOnFileDeleted), static_cast<size_t>(kTracks - 6));
  EXPECT_EQ(FilesBelow(run.RecordFolder()).size(), static_cast<size_t>(kTracks / 6 - 1));
  ExpectCleanStop(run, 0);
}

}  // namespace
