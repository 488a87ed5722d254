// The whole engine with faults injected from outside, driven as the player
// drives it. Each run ends as the engine's rules say, without a crash, with
// every track that was finished before the fault still cached or recorded,
// and with a clean stop. The killed station is icecast2 in real time (about
// ninety seconds); the other peers send faster than real time.
#include "engine/application/application_interface.h"
#include "tests/e2e/support/engine_run.h"
#include "tests/e2e/support/fast_station.h"
#include "tests/e2e/support/icecast_station.h"
#include "tests/e2e/support/local_services.h"
#include "tests/e2e/support/loopback_http.h"
#include "tests/e2e/support/private_mounts.h"
#include "tests/e2e/support/process_state.h"
#include "tests/e2e/support/run_checks.h"
#include "tests/e2e/support/wait_until.h"
#include "tools/icy_station/scripted_station.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace e2e;
using namespace tolvarine_stream;
using icy_station::Script;
using icy_station::ScriptedStation;
namespace fs = std::filesystem;

constexpr int kFastSpeed = 20;  // times real time
constexpr int kFastTrackSeconds = 40;

const Title kFastTracks[] = {
    {"First Act", "Opening"}, {"Second Act", "Middle"}, {"Third Act", "Closing"}, {"Fourth Act", "Encore"}};

std::string RecordedPath(const std::string& station, const Title& title) {
  return station + "/" + title.artist + "/" + title.artist + " - " + title.track + ".mp3";
}

std::string HttpReply(const std::string& status, const std::string& body, size_t announcedLength) {
  return "HTTP/1.1 " + status + "\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(announcedLength) +
         "\r\nConnection: close\r\n\r\n" + body;
}

class EngineFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveProgram("python3") || !HaveProgram("ffmpeg") || !RelayListener::Available()) {
      GTEST_SKIP() << "python3, ffmpeg or gst-launch-1.0 is missing";
    }
    folder_ = FreshTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }

  // The fast station's four tracks, each a tone between short silences.
  IcyBroadcast FourTracks() {
    IcyBroadcast broadcast;
    int frequency = 330;
    for (const Title& title : kFastTracks) {
      const std::string mp3 = ToneMp3(folder_, frequency += 110, kFastTrackSeconds);
      EXPECT_FALSE(mp3.empty()) << "ffmpeg made no track";
      broadcast.Add(title.artist + " - " + title.track, mp3);
    }
    return broadcast;
  }

  // Plays the fast station with the directory pointing at it, until the
  // third track (the second complete one) is dealt with, then stops.
  void PlayFourFastTracks(EngineRun& run, const std::function<bool()>& thirdTrackDone) {
    ScriptedStation station({PacedBroadcast(FourTracks(), kFastSpeed)});
    RunServices services;
    ASSERT_TRUE(services.Start(station.Url("/live"), folder_));
    ASSERT_TRUE(run.Open()) << run.Error();
    run.TuneIn(kPickedStationName, kPickedStationKbps);
    ASSERT_TRUE(run.WaitForEvents(kOnNewStation, 1, 20000));
    relayPort_ = Number(run.Events(kOnNewStation)[0], 3);
    EXPECT_TRUE(WaitUntil(thirdTrackDone, 60000)) << "the third track was not finished";
    run.Stop();
    station.Stop();
  }

  std::string folder_;
  int relayPort_ = 0;
};

// icecast2 is killed while the third track plays. The engine reports the
// drop, keeps trying, and comes back by itself once the station is back;
// the track finished before the kill stays cached and recorded, the one cut
// off by it is never recorded.
TEST_F(EngineFaults, StationKilledMidTrackDropsReconnectsAndKeepsFinishedTracks) {
  if (!IcecastStation::Available()) GTEST_SKIP() << "icecast2, ezstream, lame or ffmpeg is missing";
  constexpr int kTrackSeconds = 30;
  const std::vector<Title> before = {{"Killed One", "Before"}, {"Killed Two", "Finished"}, {"Killed Three", "Cut"}};
  IcecastStation station;
  ASSERT_TRUE(station.MakeTracks("first", before, std::vector<int>(3, kTrackSeconds), 0.5));
  ASSERT_TRUE(station.MakeTracks("after", {{"Killed Four", "Back"}}, {kTrackSeconds}, 0.5));
  ASSERT_TRUE(station.StartServer()) << station.Diagnostics();
  RunServices services;
  ASSERT_TRUE(services.Start(station.Url(), folder_));
  EngineRun run(folder_, PlayerSettings{100, 1, true, 0, {}});
  ASSERT_TRUE(run.Open()) << run.Error();

  ASSERT_TRUE(station.StartSource("first")) << station.Diagnostics();
  run.TuneIn(kPickedStationName, kPickedStationKbps);
  ASSERT_TRUE(WaitUntil([&] { return run.CachedTrackOf("Finished").has_value(); }, (3 * kTrackSeconds + 20) * 1000));
  station.KillServer();
  ASSERT_TRUE(run.WaitForEvents(kOnConnectionDropped, 1, 20000));
  station.StopSource();  // its server is gone
  ASSERT_TRUE(station.StartServer()) << station.Diagnostics();
  ASSERT_TRUE(station.StartSource("after")) << station.Diagnostics();
  ASSERT_TRUE(run.WaitForEvents(kOnNewStation, 2, 30000));
  ASSERT_TRUE(WaitUntil(
      [&] {
        const std::vector<ReceivedEvent> titles = run.Events(kOnNewMedia);
        return !titles.empty() && Text(titles.back(), 1) == "Back";
      },
      20000));
  ASSERT_TRUE(WaitUntil([&] { return run.HeardSeconds() >= 2; }, 20000));
  run.Stop();

  EXPECT_EQ(run.Count(kOnStationOffline), 0u) << "a station that was reached is never reported offline";
  const std::optional<CachedTrack> finished = run.CachedTrackOf("Finished");
  ASSERT_TRUE(finished.has_value());
  EXPECT_TRUE(fs::exists(finished->file));
  EXPECT_EQ(FilesBelow(run.RecordFolder()),
            std::vector<std::string>{RecordedPath(IcecastStation::kName, before[1])});
  EXPECT_EQ(ReadWholeFile(run.RecordFolder() + RecordedPath(IcecastStation::kName, before[1])),
            ReadWholeFile(finished->snapshot));
  const std::vector<ListeningSession> sessions = run.ListeningSessions();
  EXPECT_TRUE(sessions.back().playedUntilStopped) << sessions.back().log;
  ExpectCleanStop(run, Number(run.Events(kOnNewStation)[0], 3));
}

// The directory answers garbage: the lookup finds no station and the player
// hears that the station is offline; nothing is started.
TEST_F(EngineFaults, DirectoryAnsweringGarbageMeansTheStationIsOffline) {
  // A real result page, cut off in the middle of the station's row.
  LocalService directory;
  ASSERT_TRUE(StartDirectoryService(directory, SampleStationsFile(), "http://127.0.0.1:9/live", folder_));
  const std::string page = HttpBody(directory.Port(), "/directory/?s=Night&numresult=100");
  directory.Stop();
  const size_t cut = page.find("Night Owl");
  ASSERT_NE(cut, std::string::npos);
  std::string noise(20000, '\0');
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919 + i / 13) % 256);

  struct Case {
    const char* what;
    std::string reply;
  };
  const Case cases[] = {
      {"binary noise without any header", noise},
      {"an error page", HttpReply("500 Internal Server Error", "<html><body>[Genre] broken</body></html>", 40)},
      {"a result page cut off mid-row", HttpReply("200 OK", page.substr(0, cut), page.size())},
      {"a reply that announces more than it sends", HttpReply("200 OK", "", 100000)},
  };
  EngineRun run(folder_, PlayerSettings{});
  ASSERT_TRUE(run.Open()) << run.Error();
  size_t answered = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedStation garbage({Script().Send(c.reply).Close()});
    ::setenv("TOLVARINE_DIRECTORY_HOST", ("127.0.0.1:" + std::to_string(garbage.Port())).c_str(), 1);
    run.TuneIn(kPickedStationName, kPickedStationKbps);
    ASSERT_TRUE(run.WaitForEvents(kOnStationOffline, ++answered, 20000));
    EXPECT_EQ(garbage.Connections(), 1);
  }
  EXPECT_EQ(run.Count(kOnHaveStationURL), 0u);
  EXPECT_EQ(run.Count(kOnNewStation), 0u);
  ExpectCleanStop(run, 0);
}

// The catalog download is cut off half-way: the download still reports its
// end, once, and the file holds what arrived.
TEST_F(EngineFaults, CatalogDownloadCutOffStillEndsWithWhatArrived) {
  const std::string catalog(30000, 'c');
  const size_t arrives = 12345;
  ScriptedStation service({
      Script().Send(HttpReply("200 OK",
                              "Tolvarine Menu UpdateFile:[/menus/cut update.txt]\n"
                              "Tolvarine Menu UpdateFile Length:[" + std::to_string(catalog.size()) + "]\n",
                              98)),
      Script().Send(HttpReply("200 OK", catalog.substr(0, arrives), catalog.size())).Close(),
  });
  ::setenv("TOLVARINE_CATALOG_HOST", ("127.0.0.1:" + std::to_string(service.Port())).c_str(), 1);
  EngineRun run(folder_, PlayerSettings{});
  ASSERT_TRUE(run.Open()) << run.Error();

  const CatalogUpdate update = run.UpdateCatalog("2004-01-01 12:00:00", 0, 30000);
  EXPECT_EQ(update.updateFile, "/menus/cut update.txt");
  EXPECT_EQ(update.updateFileSize, static_cast<win::LONG>(catalog.size()));
  EXPECT_EQ(service.Request(1).rfind("GET /menus/cut%20update.txt ", 0), 0u) << service.Request(1);
  EXPECT_EQ(update.completedFiles, std::vector<std::string>{run.WorkingDirectory() + "menuupdate.txt"});
  EXPECT_GE(update.blocksReceived, 2u);
  EXPECT_EQ(ReadWholeFile(run.WorkingDirectory() + "menuupdate.txt"), catalog.substr(0, arrives));
  ExpectCleanStop(run, 0);
}

// Where the record folder should be there is a file: nothing is recorded,
// the file stays as it was, and every finished track is still cached.
TEST_F(EngineFaults, RecordFolderThatIsAFileRecordsNothingAndCachesEveryTrack) {
  EngineRun run(folder_, PlayerSettings{100, 1, true, 0, {}});
  fs::remove_all(run.RecordFolder());
  const std::string blocker = run.RecordFolder().substr(0, run.RecordFolder().size() - 1);
  { std::ofstream(blocker) << "not a folder"; }

  PlayFourFastTracks(run, [&] { return run.CachedTrackOf(kFastTracks[2].track).has_value(); });
  if (HasFatalFailure()) return;

  for (const Title& title : kFastTracks) {
    if (title.track == kFastTracks[3].track) continue;  // cut by the stop, cached or not by its length
    SCOPED_TRACE(title.track);
    const std::optional<CachedTrack> cached = run.CachedTrackOf(title.track);
    ASSERT_TRUE(cached.has_value());
    EXPECT_TRUE(fs::exists(cached->file));
    EXPECT_EQ(cached->fileSizeBytes, static_cast<win::LONG>(fs::file_size(cached->file)));
  }
  EXPECT_EQ(ReadWholeFile(blocker), "not a folder");
  ExpectCleanStop(run, relayPort_);
}

// The rewind cache's disk is full after the first track: later tracks are
// not cached (and no event claims they are), nothing half-copied stays in
// the cache, and the complete tracks are still recorded.
TEST_F(EngineFaults, CacheOnAFullDiskLosesNoRecordedTrack) {
  EngineRun run(folder_, PlayerSettings{100, 1, true, 0, {}});
  SmallDisk disk(run.CacheFolder(), 1200 * 1024);  // the first track fits, the second no more
  if (!disk.Mounted()) GTEST_SKIP() << "no small disk for the cache: " << disk.Error();

  PlayFourFastTracks(run, [&] {
    return fs::exists(run.RecordFolder() + RecordedPath(kFastStationName, kFastTracks[2]));
  });
  if (HasFatalFailure()) return;

  const std::vector<CachedTrack> cached = run.CachedTracks();
  ASSERT_FALSE(cached.empty());
  for (const CachedTrack& track : cached) {
    SCOPED_TRACE(track.file);
    ASSERT_FALSE(track.snapshot.empty()) << "an event named a file that was not there";
    EXPECT_EQ(track.fileSizeBytes, static_cast<win::LONG>(fs::file_size(track.snapshot)));
  }
  EXPECT_LT(cached.size(), 3u) << "the disk never filled";
  std::vector<std::string> inCache;
  for (const CachedTrack& track : cached) inCache.push_back(fs::path(track.file).filename().string());
  std::sort(inCache.begin(), inCache.end());
  EXPECT_EQ(FilesBelow(run.CacheFolder()), inCache) << "something half-copied stayed in the cache";
  EXPECT_EQ(FilesBelow(run.RecordFolder()), (std::vector<std::string>{RecordedPath(kFastStationName, kFastTracks[1]),
                                                                      RecordedPath(kFastStationName, kFastTracks[2])}));
  ExpectCleanStop(run, relayPort_);
}

}  // namespace
