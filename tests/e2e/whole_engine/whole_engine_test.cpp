// The whole engine as the player uses it, against real peers: the catalog
// check and download, the station lookup in the directory, a live icecast2
// station whose source plays tones parted by short silences, the relay
// played by GStreamer, the tracks finished into the rewind cache (whose small
// limit makes it delete) and into the record folder by the artist rules, a
// source restart that drops the stream and lets it reconnect, and a stop
// that leaves nothing running. Once per output mode; each run takes about
// two and a half minutes, most of it the broadcast in real time.
#include "engine/application/application_interface.h"
#include "tests/e2e/support/engine_run.h"
#include "tests/e2e/support/icecast_station.h"
#include "tests/e2e/support/local_services.h"
#include "tests/e2e/support/loopback_http.h"
#include "tests/e2e/support/media_probe.h"
#include "tests/e2e/support/process_state.h"
#include "tests/e2e/support/run_checks.h"
#include "tests/e2e/support/wait_until.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace e2e;
using namespace tolvarine_stream;
namespace fs = std::filesystem;

// A track lasts long enough for the finisher to keep it (twenty seconds at
// least between the quiet points it finds in its first and last twenty).
constexpr int kTrackSeconds = 40;
constexpr double kSilenceSeconds = 0.5;
constexpr win::LONG kSmallCacheMB = 1;  // about a track and a half
constexpr const char* kRadioStationTag = "Tolvarine Streaming Media Recorder";

const Title kAlpha{"Alpha Artist", "First Song"};
const Title kBeta{"Beta Band", "Second Song"};
const Title kGamma{"Gamma Group", "Third: Song?"};
const Title kDelta{"Delta Duo", "Fourth Song"};
const Title kEpsilon{"Epsilon Ensemble", "Fifth Song"};

// (artist, track) of each new title the engine announced, in order.
std::vector<std::pair<std::string, std::string>> AnnouncedTitles(const EngineRun& run) {
  std::vector<std::pair<std::string, std::string>> titles;
  for (const ReceivedEvent& event : run.Events(kOnNewMedia)) titles.emplace_back(Text(event, 0), Text(event, 1));
  return titles;
}

struct OutputMode {
  const char* name;
  win::LONG outputFormat;
  const char* extension;
  const char* container;        // as ffprobe names it
  const char* codec;
  const char* stationNameTag;   // where ffprobe shows the radio station name
  win::LONG restrictionType;    // with the one artist "Beta" in the list
  std::string recordedFile;     // what the artist rule leaves in the record folder
};

// One mode records only the artists it lists, the other all but them.
const OutputMode kModes[] = {
    {"Mp3", 1, ".mp3", "mp3", "mp3", "TRSN", 1, "E2E Station/Beta Band/Beta Band - Second Song.mp3"},
    {"Wma", 2, ".wma", "asf", "wmav2", "WM/RadioStationName", 2,
     "E2E Station/Gamma Group/Gamma Group - Third  Song.wma"},
};

void PrintTo(const OutputMode& mode, std::ostream* out) { *out << mode.name; }

class WholeEngine : public ::testing::TestWithParam<OutputMode> {
 protected:
  void SetUp() override {
    if (!IcecastStation::Available() || !RelayListener::Available() || !HaveProgram("ffprobe") ||
        !HaveProgram("python3")) {
      GTEST_SKIP() << "icecast2, ezstream, lame, ffmpeg, ffprobe, gst-launch-1.0 or python3 is missing";
    }
    folder_ = FreshTestFolder(std::string("whole-engine-") + GetParam().name);
  }

  // The finished file of a track as ffprobe reads it: its container, codec,
  // length and tags.
  void ExpectFinishedFile(const std::string& path, const Title& title, win::LONG durationSec) {
    SCOPED_TRACE(path);
    std::optional<ProbedMedia> media = ProbeMedia(path);
    ASSERT_TRUE(media.has_value());
    EXPECT_EQ(media->format, GetParam().container);
    EXPECT_EQ(media->codec, GetParam().codec);
    EXPECT_NEAR(media->seconds, durationSec, 1.5);
    EXPECT_EQ(media->tags["title"], title.track);
    EXPECT_EQ(media->tags["artist"], title.artist);
    EXPECT_EQ(media->tags["genre"], IcecastStation::kGenre);
    EXPECT_EQ(media->tags[GetParam().stationNameTag], kRadioStationTag);
  }

  std::string folder_;
};

TEST_P(WholeEngine, PlaysCachesAndRecordsALiveStationAndStopsClean) {
  const OutputMode& mode = GetParam();
  IcecastStation station;
  ASSERT_TRUE(station.MakeTracks("first", {kAlpha, kBeta, kGamma, kDelta}, std::vector<int>(4, kTrackSeconds),
                                 kSilenceSeconds));
  ASSERT_TRUE(station.MakeTracks("second", {kEpsilon}, {kTrackSeconds}, kSilenceSeconds));
  ASSERT_TRUE(station.StartServer()) << station.Diagnostics();
  RunServices services;
  ASSERT_TRUE(services.Start(station.Url(), folder_));

  EngineRun run(folder_, PlayerSettings{kSmallCacheMB, mode.outputFormat, true, mode.restrictionType, {"Beta"}});
  ASSERT_TRUE(run.Open()) << run.Error();

  // Power-on: the catalog check names the update, and the catalog dialog's
  // control downloads it whole, block by block, into the working directory.
  const CatalogUpdate update = run.UpdateCatalog("2004-01-01 12:00:00", 0, 30000);
  ASSERT_FALSE(update.updateFile.empty());
  std::string servedPath = update.updateFile;
  for (size_t at; (at = servedPath.find(' ')) != std::string::npos;) servedPath.replace(at, 1, "%20");
  const std::string served = HttpBody(services.catalog.Port(), servedPath);
  ASSERT_GT(served.size(), 25000u);
  EXPECT_EQ(update.updateFileSize, static_cast<win::LONG>(served.size()));
  EXPECT_EQ(update.completedFiles, std::vector<std::string>{run.WorkingDirectory() + "menuupdate.txt"});
  EXPECT_GE(update.blocksReceived, (served.size() + 9999) / 10000);
  EXPECT_EQ(ReadWholeFile(run.WorkingDirectory() + "menuupdate.txt"), served);
  fs::remove(run.WorkingDirectory() + "menuupdate.txt");  // the import's last step

  // The user picks a station; the rest follows from the engine's events.
  ASSERT_TRUE(station.StartSource("first")) << station.Diagnostics();
  run.TuneIn(kPickedStationName, kPickedStationKbps);
  ASSERT_TRUE(run.WaitForEvents(kOnNewStation, 1, 20000));
  // The third track is complete ten seconds into the fourth.
  ASSERT_TRUE(WaitUntil([&] { return run.CachedTrackOf(kGamma.track).has_value(); }, (4 * kTrackSeconds + 20) * 1000))
      << "the third track never reached the cache";

  // The source goes away mid-track and comes back with another playlist.
  station.StopSource();
  ASSERT_TRUE(run.WaitForEvents(kOnConnectionDropped, 1, 20000));
  ASSERT_TRUE(station.StartSource("second")) << station.Diagnostics();
  ASSERT_TRUE(run.WaitForEvents(kOnNewStation, 2, 30000)) << station.Diagnostics();
  ASSERT_TRUE(run.WaitForEvents(kOnNewMedia, 5, 20000))
      << "titles so far: " << ::testing::PrintToString(AnnouncedTitles(run)) << "\n"
      << station.Diagnostics();
  ASSERT_TRUE(WaitUntil([&] { return run.HeardSeconds() >= 3; }, 20000))
      << "the relay was not heard after the reconnection";
  run.Stop();

  // The lookup answered with the station's stream; the station was
  // announced on each connection with the relay's port.
  const auto urls = run.Events(kOnHaveStationURL);
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_EQ(Text(urls[0], 0), station.Url());
  EXPECT_EQ(run.Count(kOnStationOffline), 0u);
  const auto stations = run.Events(kOnNewStation);
  const win::LONG relayPort = Number(stations[0], 3);
  for (const ReceivedEvent& event : stations) {
    EXPECT_EQ(event.arguments, (std::vector<EventArgument>{IcecastStation::kName, IcecastStation::kWebPage,
                                                           IcecastStation::kBitrateKbps, relayPort}));
  }
  // Every drop came between the first and the last announcement.
  for (const ReceivedEvent& drop : run.Events(kOnConnectionDropped)) {
    EXPECT_GT(drop.startedAt, stations.front().startedAt);
    EXPECT_LT(drop.startedAt, stations.back().startedAt);
  }

  EXPECT_EQ(AnnouncedTitles(run), (std::vector<std::pair<std::string, std::string>>{{kAlpha.artist, kAlpha.track},
                                                                        {kBeta.artist, kBeta.track},
                                                                        {kGamma.artist, kGamma.track},
                                                                        {kDelta.artist, kDelta.track},
                                                                        {kEpsilon.artist, kEpsilon.track}}));

  // Each finished track reached the cache under its cleaned name, with the
  // station's genre and name, its kept length and the source's bitrate; the
  // copy taken when the event came is that file, tagged. The first track
  // was joined mid-way, so only its length is shorter.
  struct Expected {
    Title title;
    std::string cacheName;
    bool complete;
  };
  const Expected expected[] = {
      {kAlpha, std::string("Alpha Artist - First Song") + mode.extension, false},
      {kBeta, std::string("Beta Band - Second Song") + mode.extension, true},
      {kGamma, std::string("Gamma Group - Third  Song ") + mode.extension, true},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.title.track);
    const std::optional<CachedTrack> cached = run.CachedTrackOf(e.title.track);
    ASSERT_TRUE(cached.has_value());
    EXPECT_EQ(cached->file, run.CacheFolder() + e.cacheName);
    EXPECT_EQ(cached->artist, e.title.artist);
    EXPECT_EQ(cached->genre, IcecastStation::kGenre);
    EXPECT_EQ(cached->stationName, IcecastStation::kName);
    EXPECT_EQ(cached->bitrate, IcecastStation::kBitrateKbps * 1000);
    if (e.complete) {
      EXPECT_GE(cached->durationSec, kTrackSeconds - 2);
      EXPECT_LE(cached->durationSec, kTrackSeconds + 1);
    }
    ASSERT_FALSE(cached->snapshot.empty()) << "the cached file was not there when the event came";
    EXPECT_EQ(cached->fileSizeBytes, static_cast<win::LONG>(fs::file_size(cached->snapshot)));
    ExpectFinishedFile(cached->snapshot, e.title, cached->durationSec);
  }
  std::set<std::string> cachedFiles;
  for (const CachedTrack& cached : run.CachedTracks()) {
    EXPECT_GE(cached.durationSec, 20) << cached.file;
    cachedFiles.insert(cached.file);
  }

  // The small limit made the cache delete its oldest tracks, and what is
  // left is what was cached and not deleted.
  std::set<std::string> deletedFiles;
  for (const ReceivedEvent& event : run.Events(kOnFileDeleted)) deletedFiles.insert(Text(event, 0));
  EXPECT_TRUE(deletedFiles.count(run.CacheFolder() + expected[0].cacheName));
  EXPECT_TRUE(deletedFiles.count(run.CacheFolder() + expected[1].cacheName));
  std::set<std::string> kept;
  std::set_difference(cachedFiles.begin(), cachedFiles.end(), deletedFiles.begin(), deletedFiles.end(),
                      std::inserter(kept, kept.end()));
  std::set<std::string> inCache;
  for (const std::string& name : FilesBelow(run.CacheFolder())) inCache.insert(run.CacheFolder() + name);
  EXPECT_EQ(inCache, kept);

  // Only complete tracks are recorded, and of those only the ones the
  // artist rule lets through; the recording is the cached file.
  EXPECT_EQ(FilesBelow(run.RecordFolder()), std::vector<std::string>{mode.recordedFile});
  const Title& recordedTitle = mode.restrictionType == 1 ? kBeta : kGamma;
  const std::string recorded = ReadWholeFile(run.RecordFolder() + mode.recordedFile);
  EXPECT_EQ(recorded, ReadWholeFile(run.CachedTrackOf(recordedTitle.track)->snapshot));

  // The relay was played from the first announcement to the drop and again
  // after the reconnection, and the player's stop ended it cleanly.
  const std::vector<ListeningSession> sessions = run.ListeningSessions();
  ASSERT_EQ(sessions.size(), stations.size());
  for (const ListeningSession& session : sessions) {
    EXPECT_EQ(session.port, relayPort);
    EXPECT_TRUE(session.playedUntilStopped) << session.log;
    EXPECT_EQ(session.exitCode, 0) << session.log;
  }
  // The relay drops audio only when its client stalls for ten seconds.
  EXPECT_GE(sessions.front().decodedSeconds, sessions.front().wallSeconds / 2) << sessions.front().log;

  ExpectCleanStop(run, relayPort);
}

INSTANTIATE_TEST_SUITE_P(OutputModes, WholeEngine, ::testing::ValuesIn(kModes),
                         [](const ::testing::TestParamInfo<OutputMode>& info) { return info.param.name; });

}  // namespace
