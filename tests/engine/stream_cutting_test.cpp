// Cutting a station's broadcast into work files: titles from the metadata
// blocks, ten seconds of overlap at each change, partial marks, hand-over
// settings, and the audio offered to the relay. A scripted station sends the
// broadcast far faster than real time; at 8 kbit/s ten seconds are 10000 bytes.
#include "stream_test_support.h"

#include "engine/stream/stream_socket.h"
#include "engine/stream/track_work_file.h"
#include "platform/net/blocking_socket.h"
#include "tools/icy_station/icy_stream.h"
#include "tools/icy_station/scripted_station.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using icy_station::AudioBytes;
using icy_station::IcyHeader;
using icy_station::IcyStream;
using icy_station::Script;
using icy_station::ScriptedStation;
using namespace stream_test;

constexpr int kInterval = 1000;
constexpr win::LONG kOverlap = 10000;  // ten seconds at 8 kbit/s

std::string Header(const std::string& bitrate = "8") {
  return IcyHeader({{"icy-name", " Test Station"},
                    {"icy-genre", " Jazz"},
                    {"icy-url", " http://station.example"},
                    {"icy-br", " " + bitrate},
                    {"icy-metaint", " " + std::to_string(kInterval)}});
}

// The audio between two positions of a scripted broadcast.
std::string Audio(std::uint64_t from, std::uint64_t to) { return AudioBytes(from, to - from); }

struct ExpectedTrack {
  std::string artist;
  std::string track;
  std::uint64_t from;
  std::uint64_t to;
  win::LONG partial;
};

void ExpectTracks(const TrackCollector& tracks, const std::vector<ExpectedTrack>& expected) {
  EXPECT_EQ(tracks.Count(), expected.size());
  for (const ExpectedTrack& track : expected) {
    SCOPED_TRACE(track.track);
    const HandedTrack handed = tracks.Find(track.track);
    const TrackJob& job = handed.job;
    EXPECT_EQ(job.strArtist, track.artist);
    EXPECT_EQ(job.strGenre, "Jazz");
    EXPECT_EQ(job.strStationName, "Test Station");
    EXPECT_EQ(job.bPartialTrack, track.partial);
    EXPECT_EQ(handed.content.size(), track.to - track.from);
    EXPECT_TRUE(handed.content == Audio(track.from, track.to)) << "content differs";
  }
}

std::vector<std::pair<std::string, std::string>> MediaEvents(const EventSink& sink) {
  std::vector<std::pair<std::string, std::string>> media;
  for (const EngineEvent& event : sink.Of(kOnNewMedia)) media.emplace_back(Text(event, 0), Text(event, 1));
  return media;
}

// How the station delivers its bytes: all at once, or in pieces small enough
// to split the header and the metadata blocks over many receives.
struct Delivery {
  const char* name;
  size_t headerPiece;
  size_t streamPiece;
  int pauseMs;
  friend void PrintTo(const Delivery& delivery, std::ostream* out) { *out << delivery.name; }
};

class CuttingTest : public StreamTest, public ::testing::WithParamInterface<Delivery> {
 protected:
  Script Send(const std::string& header, const std::string& stream) {
    const Delivery& delivery = GetParam();
    Script script;
    if (delivery.headerPiece == 0) return script.Send(header + stream);
    return script.SendInPieces(header, delivery.headerPiece, delivery.pauseMs)
        .SendInPieces(stream, delivery.streamPiece, delivery.pauseMs);
  }
};

TEST_P(CuttingTest, CutsEachTitleWithOverlapAndMarksPartialTracks) {
  // Connection 1: three titles. The second comes once, in a block of its own
  // (the blocks behind it are empty); a title sent once during the post-roll
  // of the previous change is never seen; a title repeated in every block
  // takes effect at the first block after that post-roll.
  IcyStream first(kInterval);
  first.Audio(1500).Title("Art One - Song One").Audio(14000);          // change at 2000
  first.Title("Art Two - Song Two", false).Audio(4000);                 // change at 16000
  first.Title("Ignored - Once", false).Audio(2000);                     // block at 20000, post-roll runs
  first.Title("Art Three - Song Three").Audio(40300 - first.AudioLength());  // change at 26000
  // Connection 2 (after the drop): a new start, whose first track is cut off
  // at its beginning and so partial even when its post-roll completes.
  IcyStream second(kInterval);
  second.Audio(500).Title("Again - First").Audio(2000).Title("Again - Second").Audio(12500);  // 1000, 3000

  // The third connection never answers, so the second drop is the last.
  ScriptedStation station(
      {Send(Header(), first.Bytes()).Close(), Send(Header(), second.Bytes()).Close(), Script().Hold()});
  app_->StartStream(station.Url("/live"));
  ASSERT_TRUE(WaitForEvents(kOnConnectionDropped, 2));
  app_->StopStream();

  ExpectTracks(tracks_, {
                                     {"Art One", "Song One", 2000, 26000, 1},
                                     {"Art Two", "Song Two", 6000, 36000, 0},
                                     {"Art Three", "Song Three", 16000, 40300, 1},
                                     {"Again", "First", 1000, 13000, 1},
                                     // The first file was too short to give a pre-roll.
                                     {"Again", "Second", 3000, 15000, 1},
                                 });
  const std::vector<std::pair<std::string, std::string>> media = {
      {"Art One", "Song One"}, {"Art Two", "Song Two"}, {"Art Three", "Song Three"},
      {"Again", "First"},      {"Again", "Second"}};
  EXPECT_EQ(MediaEvents(*sink_), media);

  const auto stations = sink_->Of(kOnNewStation);
  ASSERT_EQ(stations.size(), 2u);
  for (const EngineEvent& station : stations) {
    EXPECT_EQ(Text(station, 0), "Test Station");
    EXPECT_EQ(Text(station, 1), "http://station.example");
    EXPECT_EQ(Number(station, 2), 8);
  }
  EXPECT_EQ(station.Request(0),
            "GET /live HTTP/1.0\r\nUser-Agent: WinampMPEG/2.00\r\nIcy-MetaData:1\r\nAccept: */*\r\n\r\n");
  EXPECT_TRUE(FilesIn(app_->EngineWorkFolder()).empty());
}

INSTANTIATE_TEST_SUITE_P(Deliveries, CuttingTest,
                         ::testing::Values(Delivery{"AtOnce", 0, 0, 0}, Delivery{"InPieces", 5, 333, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StreamTest, BlockLengthsZeroAndFullAndCaseOnlyChanges) {
  IcyStream stream(kInterval);
  const std::string longTrack(4080 - std::string("StreamTitle='L - ';").size(), 'x');
  stream.Audio(500).Title("a - b", false).Audio(12000);             // 1000; empty blocks follow
  stream.Title("A - B", false).Audio(12000);                        // 13000: only the case differs
  stream.BlockText("StreamTitle='L - " + longTrack + "';").Audio(12000);  // 25000: 255 × 16 bytes
  ASSERT_EQ(icy_station::MetadataBlock("StreamTitle='L - " + longTrack + "';")[0], '\xFF');

  ScriptedStation station({Script().Send(Header() + stream.Bytes()).Close(), Script().Hold()});
  app_->StartStream(station.Url());
  ASSERT_TRUE(WaitForEvents(kOnConnectionDropped, 1));
  app_->StopStream();

  const std::vector<std::pair<std::string, std::string>> media = {{"a", "b"}, {"A", "B"}, {"L", longTrack}};
  EXPECT_EQ(MediaEvents(*sink_), media);
  EXPECT_EQ(tracks_.Count(), 3u);
  EXPECT_EQ(tracks_.Find(longTrack).job.strFile, app_->EngineWorkFolder() + "L - " + std::string(25, 'x') + ".mp3");
}

// A bitrate that is missing, zero, negative or beyond any real station gives
// no overlap: each file holds exactly the audio of its own title.
TEST_F(StreamTest, ImplausibleBitratesCutWithoutOverlap) {
  for (const std::string bitrate : {"", "0", "-5", "999999"}) {
    SCOPED_TRACE(bitrate);
    IcyStream stream(kInterval);
    // Changes at 1000, 4000 and 6000; without post-roll a file is handed
    // over with the first audio bytes behind the next change.
    stream.Audio(500).Title("A - One" + bitrate).Audio(3000).Title("B - Two" + bitrate).Audio(2500);
    stream.Title("C - Three" + bitrate).Audio(100);
    ScriptedStation station({Script().Send(Header(bitrate) + stream.Bytes()).Hold()});
    const size_t stations = sink_->Count(kOnNewStation);
    app_->StartStream(station.Url());
    ASSERT_TRUE(sink_->PumpUntil([&] { return !tracks_.Find("Two" + bitrate).content.empty(); }));
    app_->StopStream();
    EXPECT_TRUE(tracks_.Find("One" + bitrate).content == Audio(1000, 4000));
    EXPECT_TRUE(tracks_.Find("Two" + bitrate).content == Audio(4000, 6000));
    // The player is told what counted: no usable bitrate, as when none came.
    ASSERT_EQ(sink_->Count(kOnNewStation), stations + 1);
    EXPECT_EQ(Number(sink_->Of(kOnNewStation).back(), 2), 0);
  }
}

// A station that sends Windows-1252 texts: events, job texts and the work
// file's name all carry the same UTF-8, so the file an event names exists.
TEST_F(StreamTest, Windows1252StationTextsBecomeUtf8Everywhere) {
  IcyStream stream(kInterval);
  stream.Audio(500).Title("Beyonc\xE9 - D\xE9j\xE0 Vu; \x93Live\x94").Audio(3000).Title("B - Two").Audio(14500);
  const std::string header = IcyHeader({{"icy-name", " Radio Caf\xE9"},
                                        {"icy-genre", " Fran\xE7" "ais"},
                                        {"icy-br", " 8"},
                                        {"icy-metaint", " " + std::to_string(kInterval)}});
  ScriptedStation station({Script().Send(header + stream.Bytes()).Close(), Script().Hold()});
  app_->StartStream(station.Url());
  ASSERT_TRUE(WaitForEvents(kOnConnectionDropped, 1));
  app_->StopStream();

  const std::string artist = "Beyonc\xC3\xA9";
  const std::string track = "D\xC3\xA9j\xC3\xA0 Vu; \xE2\x80\x9CLive\xE2\x80\x9D";
  ASSERT_EQ(sink_->Count(kOnNewStation), 1u);
  EXPECT_EQ(Text(sink_->Of(kOnNewStation)[0], 0), "Radio Caf\xC3\xA9");
  EXPECT_EQ(MediaEvents(*sink_).front(), std::make_pair(artist, track));
  const HandedTrack handed = tracks_.Find(track);
  EXPECT_EQ(handed.job.strArtist, artist);
  EXPECT_EQ(handed.job.strStationName, "Radio Caf\xC3\xA9");
  EXPECT_EQ(handed.job.strGenre, "Fran\xC3\xA7" "ais");
  EXPECT_EQ(handed.job.strFile, app_->EngineWorkFolder() + TrackWorkFileName(artist, track));
  EXPECT_TRUE(handed.content == Audio(1000, 4000 + kOverlap));
}

// Two titles alike in their first 25 characters would name the same work
// file while the first still takes its post-roll: the second gets a number.
TEST_F(StreamTest, AlikeTitlesGetWorkFilesOfTheirOwn) {
  const std::string artist = "An Artist With A Long Name";  // 26 characters
  const std::string first = "Track Title Of Some Length, Take 1";
  const std::string second = "Track Title Of Some Length, Take 2";
  IcyStream stream(kInterval);
  stream.Audio(500).Title(artist + " - " + first).Audio(3000).Title(artist + " - " + second).Audio(14500);
  ScriptedStation station({Script().Send(Header() + stream.Bytes()).Close(), Script().Hold()});
  app_->StartStream(station.Url());
  ASSERT_TRUE(WaitForEvents(kOnConnectionDropped, 1));
  app_->StopStream();

  const std::string name = app_->EngineWorkFolder() + "An Artist With A Long Nam - Track Title Of Some Lengt";
  const HandedTrack one = tracks_.Find(first);
  const HandedTrack two = tracks_.Find(second);
  EXPECT_EQ(one.job.strFile, name + ".mp3");
  EXPECT_EQ(two.job.strFile, name + " (2).mp3");
  EXPECT_TRUE(one.content == Audio(1000, 4000 + kOverlap));  // changes at 1000 and 4000
  EXPECT_TRUE(two.content == Audio(4000, 18000));  // the first file was too short for a pre-roll
}

TEST_F(StreamTest, StopHandsOverBothOpenFilesAsPartial) {
  IcyStream stream(kInterval);
  stream.Audio(500).Title("A - One").Audio(12000).Title("B - Two").Audio(3500);  // 1000, 13000
  ScriptedStation station({Script().Send(Header() + stream.Bytes()).Hold()});
  app_->StartStream(station.Url());
  ASSERT_TRUE(WaitForEvents(kOnNewMedia, 2));
  app_->StopStream();

  // Both files end where the reader was when the stop came.
  ASSERT_EQ(tracks_.Count(), 2u);
  const HandedTrack one = tracks_.Find("One");
  const HandedTrack two = tracks_.Find("Two");
  const std::uint64_t end = 1000 + one.content.size();
  EXPECT_GE(end, 13000u);
  EXPECT_TRUE(one.content == Audio(1000, end));
  EXPECT_TRUE(two.content == Audio(3000, end));
  EXPECT_EQ(one.job.bPartialTrack, 1);
  EXPECT_EQ(two.job.bPartialTrack, 1);
  EXPECT_EQ(sink_->Count(kOnConnectionDropped), 0u);
}

TEST_F(StreamTest, WithoutCacheOnlyRecordedOrCapturedTracksAreHandedOver) {
  app_->SetRewindCacheEnabled(0, 100);
  app_->CaptureCurrentTrack();
  IcyStream stream(kInterval);
  stream.Audio(500).Title("A - One").Audio(2000).Title("B - Two").Audio(12000);  // 1000, 3000
  stream.Title("C - Three").Audio(11500).Title("D - Four").Audio(100);           // 15000, 26000
  ScriptedStation station({Script().Send(Header() + stream.Bytes()).WaitForGate().Close(), Script().Hold()});
  app_->StartStream(station.Url());
  ASSERT_TRUE(WaitForEvents(kOnNewMedia, 4));
  // The capture request went with the first track; the second, wanted by
  // nothing, was deleted when its post-roll was complete.
  const std::vector<std::string> open = {"C - Three.mp3", "D - Four.mp3"};
  EXPECT_TRUE(sink_->PumpUntil([&] {
    auto files = FilesIn(app_->EngineWorkFolder());
    std::sort(files.begin(), files.end());
    return files == open;
  }));
  EXPECT_EQ(tracks_.Count(), 1u);
  // Record mode now: the two files the drop cuts off go to the finisher.
  app_->SetRecordEnabled(1);
  station.OpenGate();
  ASSERT_TRUE(WaitForEvents(kOnConnectionDropped, 1));
  app_->StopStream();

  EXPECT_EQ(tracks_.Count(), 3u);
  const TrackJob captured = tracks_.Find("One").job;
  EXPECT_EQ(captured.bRecord, 1);
  EXPECT_EQ(captured.bRewindCache, 0);
  EXPECT_EQ(captured.bPartialTrack, 1);
  for (const char* track : {"Three", "Four"}) {
    SCOPED_TRACE(track);
    EXPECT_EQ(tracks_.Find(track).job.bRecord, 1);
    EXPECT_EQ(tracks_.Find(track).job.bPartialTrack, 1);
  }
  EXPECT_TRUE(FilesIn(app_->EngineWorkFolder()).empty());
}

// Each hand-over first forgets the finishing threads that have ended, so the
// list holds only the threads still running and the newest one.
TEST_F(StreamTest, EndedFinishingThreadsAreForgottenAtTheNextHandOver) {
  IcyStream stream(kInterval);
  stream.Audio(500).Title("A - One").Audio(2000).Title("B - Two").Audio(11000);  // 1000, 3000
  const std::string untilFirstHandOver = stream.Bytes();
  stream.Title("C - Three").Audio(11000);  // 14000: "Two" is handed over at 24000
  const std::string rest = stream.Bytes().substr(untilFirstHandOver.size());
  ScriptedStation station({Script().Send(Header() + untilFirstHandOver).WaitForGate().Send(rest).Hold()});

  auto listed = [&] {
    win::Lock lock(app_->m_cs);
    return std::vector<TrackThread>(app_->m_listTrackThreads.begin(), app_->m_listTrackThreads.end());
  };
  auto allEnded = [&] {
    for (const TrackThread& thread : listed()) {
      if (!win::IsSignalled(thread.hThread)) return false;
    }
    return true;
  };

  app_->StartStream(station.Url());
  ASSERT_TRUE(sink_->PumpUntil([&] { return tracks_.Count() == 1 && allEnded(); }));
  ASSERT_EQ(listed().size(), 1u);
  const win::HANDLE first = listed().front().hThread;

  station.OpenGate();
  ASSERT_TRUE(WaitForTracks(2));
  const auto after = listed();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_NE(after.front().hThread, first);
}

// Every audio byte, and nothing of the metadata, reaches a relay client that
// asked before the audio came.
TEST_F(StreamTest, RelayGetsTheAudioWithoutMetadata) {
  IcyStream stream(kInterval);
  stream.Audio(1500).Title("A - One").Audio(20000).Title("B - Two").Audio(20000);
  ScriptedStation station({Script().Send(Header("640")).WaitForGate().Send(stream.Bytes()).Hold()});
  app_->StartStream(station.Url());
  ASSERT_TRUE(WaitForEvents(kOnNewStation, 1));
  const win::LONG relayPort = Number(sink_->Of(kOnNewStation)[0], 3);

  net::CSocket client;
  ASSERT_TRUE(client.Create());
  ASSERT_TRUE(client.Connect("127.0.0.1", relayPort));
  const std::string request = "GET / HTTP/1.0\r\n\r\n";
  ASSERT_EQ(client.Send(request.data(), static_cast<int>(request.size())), static_cast<int>(request.size()));
  std::string received;
  char buffer[65536];
  const size_t headerEnd = [&] {
    for (;;) {
      const int n = client.Receive(buffer, sizeof buffer);
      if (n <= 0) return std::string::npos;
      received.append(buffer, static_cast<size_t>(n));
      if (const size_t end = received.find("\r\n\r\n"); end != std::string::npos) return end + 4;
    }
  }();
  ASSERT_NE(headerEnd, std::string::npos);
  station.OpenGate();
  received.erase(0, headerEnd);
  while (received.size() < stream.AudioLength()) {
    const int n = client.Receive(buffer, sizeof buffer);
    if (n <= 0) break;
    received.append(buffer, static_cast<size_t>(n));
  }
  EXPECT_TRUE(received == AudioBytes(0, stream.AudioLength())) << received.size() << " bytes";
}

}  // namespace
