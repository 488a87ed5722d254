// The stream engine against a real ICY server: icecast2 fed by ezstream from
// MP3 files whose titles change as the playlist moves on. The control is
// driven through its methods, as the player drives it; the tracks go on to
// the real finisher. Takes about 40 seconds: the broadcast runs in real time,
// and a track is handed over only after ten seconds of the next one.
#include "stream_icecast.h"

#include "engine/stream/icy_header.h"
#include "tests/engine/stream_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace stream_test;
using stream_e2e::IcecastStation;

// Each title must outlast the previous title's post-roll (ten seconds plus
// up to a second until the next metadata block), or icecast2, which sends a
// title only once, would announce it while the change cannot be taken.
const std::vector<int> kFirstPlaylistSeconds = {12, 13, 14};

std::vector<std::pair<std::string, std::string>> MediaEvents(const EventSink& sink) {
  std::vector<std::pair<std::string, std::string>> media;
  for (const EngineEvent& event : sink.Of(kOnNewMedia)) media.emplace_back(Text(event, 0), Text(event, 1));
  return media;
}

// The last `count` bytes of `a` are the first `count` bytes of `b`.
bool Overlaps(const std::string& a, const std::string& b, size_t count) {
  return a.size() >= count && b.size() >= count && a.compare(a.size() - count, count, b, 0, count) == 0;
}

TEST(StreamEndToEnd, IcecastBroadcastIsCutIntoOverlappingTracks) {
  if (!IcecastStation::Available()) GTEST_SKIP() << "icecast2, ezstream, lame or ffmpeg is missing";
  IcecastStation station;
  ASSERT_TRUE(station.MakeTracks("first", {{"Artist One", "Title One"}, {"Artist Two", "Title Two"},
                                           {"Artist Three", "Title Three"}},
                                 kFirstPlaylistSeconds));
  ASSERT_TRUE(station.MakeTracks("second", {{"Artist Four", "Title Four"}}, {8}));
  ASSERT_TRUE(station.StartServer());
  ASSERT_TRUE(station.StartSource("first"));

  TrackCollector tracks(/*passOn=*/true);
  auto app = std::make_shared<Application>();
  app->SetWorkingDirectory(FreshFolder("icecast"));
  app->SetOutputFormat(1);
  app->SetRewindCacheEnabled(1, 100);
  EventSink sink(*app);
  app->StartStream(station.Url());

  // The second title's track is complete once the third title has run for
  // ten seconds; then the source goes away and comes back with a new playlist.
  ASSERT_TRUE(sink.PumpUntil([&] { return !tracks.Find("Title Two").content.empty(); }, 60000));
  station.StopSource();
  ASSERT_TRUE(sink.PumpUntil([&] { return sink.Count(kOnConnectionDropped) >= 1; }, 20000));
  ASSERT_TRUE(station.StartSource("second"));
  ASSERT_TRUE(sink.PumpUntil([&] { return sink.Count(kOnNewMedia) >= 4; }, 30000));
  app->StopStream();

  const auto stations = sink.Of(kOnNewStation);
  ASSERT_GE(stations.size(), 2u);
  for (const EngineEvent& event : stations) {
    EXPECT_EQ(Text(event, 0), IcecastStation::kName);
    EXPECT_EQ(Text(event, 1), IcecastStation::kWebPage);
    EXPECT_EQ(Number(event, 2), IcecastStation::kBitrateKbps);
    EXPECT_GT(Number(event, 3), 0);  // the relay's port
  }
  const std::vector<std::pair<std::string, std::string>> media = {{"Artist One", "Title One"},
                                                                   {"Artist Two", "Title Two"},
                                                                   {"Artist Three", "Title Three"},
                                                                   {"Artist Four", "Title Four"}};
  EXPECT_EQ(MediaEvents(sink), media);

  // Ten seconds of audio on each side of a change are in both files.
  const size_t overlap = static_cast<size_t>(OverlapBytes(IcecastStation::kBitrateKbps));
  const HandedTrack one = tracks.Find("Title One");
  const HandedTrack two = tracks.Find("Title Two");
  const HandedTrack three = tracks.Find("Title Three");
  const HandedTrack four = tracks.Find("Title Four");
  EXPECT_TRUE(Overlaps(one.content, two.content, 2 * overlap));
  EXPECT_TRUE(Overlaps(two.content, three.content, 2 * overlap));
  // Between its pre-roll and its post-roll the second file holds its own
  // title's audio (the changes are seen at the next block, a second apart).
  const size_t bytesPerSecond = IcecastStation::kBitrateKbps * 1000 / 8;
  EXPECT_GE(two.content.size(), 2 * overlap + static_cast<size_t>(kFirstPlaylistSeconds[1] - 2) * bytesPerSecond);
  EXPECT_LE(two.content.size(), 2 * overlap + static_cast<size_t>(kFirstPlaylistSeconds[1] + 2) * bytesPerSecond);
  // The first track of each connection and every track a drop or a stop cut
  // off are partial; the one complete track is not.
  EXPECT_EQ(one.job.bPartialTrack, 1);
  EXPECT_EQ(two.job.bPartialTrack, 0);
  EXPECT_EQ(three.job.bPartialTrack, 1);
  EXPECT_EQ(four.job.bPartialTrack, 1);
  for (const HandedTrack* track : {&one, &two, &three, &four}) {
    EXPECT_EQ(track->job.strStationName, IcecastStation::kName);
    EXPECT_EQ(track->job.strGenre, "Tones");
  }
  app->Shutdown();
}

}  // namespace
