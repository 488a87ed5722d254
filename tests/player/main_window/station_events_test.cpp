// Station start and the engine's events against the recording engine: the
// order of the engine's configuration with each kind of artist restriction,
// the relay, the cache index (also fed from inside a stop), the status
// display's table of flags, dropped and offline stations, and the media
// player's return to the relay.
#include "tests/player/support/main_window_fixture.h"

#include "engine/application/application_interface.h"
#include "player/controls/image_button.h"
#include "platform/mediaplayer/media_player.h"
#include "store/options/class_options.h"

namespace player {
namespace {

namespace ts = tolvarine_stream;
using Names = std::vector<std::string>;
using fake_engine::Argument;

// The address the fake lookup hands back; every StartStream below is expected to carry exactly
// this string.
constexpr char kStationUrl[] = "http://127.0.0.1:8000/live";
// Compared character for character, including the two spaces after each full stop.
const QString kOffline = "The requested station is currently offline.  Please choose another station.";

// Helpers that load the window and then drive it only through the fake engine's events, so each
// test sees just the calls those events cause.
class StationEventsTest : public MainWindowFixture {
 protected:
  // Powered on with one recent station whose address the test gives next.
  void LoadWithRecentStation() {
    // A recent station makes the load ask for its address at once; Clear then empties the log so
    // later CallNames hold only the test's own calls.
    OpenStore()->AppendToRecentList("Radio Lumen", 96);
    ASSERT_TRUE(LoadMainWindow());
    fake_engine::Clear();
  }
  // The station is found, started and announced by the engine.
  void PlayStation(int relayPort = 16025) {
    fake_engine::Raise(ts::kOnHaveStationURL, {std::string(kStationUrl)});
    fake_engine::Raise(ts::kOnNewStation, {std::string("id"), std::string("http://lumen.example"), 96, relayPort});
  }
  // Arguments in the event's order: path, artist, title, genre, station name, duration in seconds,
  // bitrate, then 4096; a duration of 0 keeps the track out of the index.
  void CacheTrack(const std::string& file, int durationSec = 187) {
    fake_engine::Raise(ts::kOnFileCached, {file, std::string("Artist"), std::string("Title"), std::string("Jazz"),
                                           std::string("Radio Lumen"), durationSec, 128000, 4096});
  }
  // Rows count from 1, so UpperBound is the number of tracks; a result that is not a table counts
  // as 0.
  int CachedRows() {
    RecordSet rows;
    Main().Session().Store().GetCachedFileList(rows);
    return rows.IsTable() ? rows.UpperBound() : 0;
  }
};

// Runs once per restriction type, closing the window at the end of each round so the next round
// loads with its own stored options.
TEST_F(StationEventsTest, StartStationConfiguresTheEngineInOrderForEachRestriction) {
  struct Case {
    qint16 type;
    Names artistCalls;
  };
  // Type 0 adds no artists; types 1 and 2 add both named artists to the inclusion or exclusion
  // list, and the empty first entry of the stored list gives no call.
  const Case cases[] = {
      {0, {}},
      {1, {"AddInclusionArtist", "AddInclusionArtist"}},
      {2, {"AddExclusionArtist", "AddExclusionArtist"}},
  };
  for (const Case& c : cases) {
    {
      auto store = OpenStore();
      store->SetRestrictionArtists(c.type, {QString(), "Ada", "Bo"});
      // Type 0 also turns rewind off with no space; types 1 and 2 give 50, which the check below
      // expects as the second argument.
      store->SetMaxRewindSpace(c.type == 0 ? 0 : 50);
      store->SetRecordMode(true);
    }
    LoadWithRecentStation();
    fake_engine::Clear();
    fake_engine::Raise(ts::kOnHaveStationURL, {std::string(kStationUrl)});
    // Both artist lists are cleared before any artist is added, and StartStream is always the last
    // call.
    Names expected = {"SetWorkingDirectory", "SetRewindCacheEnabled", "SetOutputFormat", "SetRecordDirectory",
                      "SetRecordEnabled", "ClearInclusionArtists", "ClearExclusionArtists"};
    expected.insert(expected.end(), c.artistCalls.begin(), c.artistCalls.end());
    expected.push_back("StartStream");
    EXPECT_EQ(fake_engine::CallNames(), expected) << c.type;
    // The two artists may come in either order, so each artist call only has to name one of them.
    for (const fake_engine::Entry& entry : fake_engine::Log()) {
      if (entry.name == "SetRewindCacheEnabled") {
        EXPECT_EQ(entry.arguments, (std::vector<Argument>{c.type == 0 ? 0 : -1, c.type == 0 ? 0 : 50}));
      } else if (entry.name == "SetRecordEnabled") {
        EXPECT_EQ(entry.arguments, std::vector<Argument>{-1});
      } else if (entry.name == "StartStream") {
        EXPECT_EQ(entry.arguments, std::vector<Argument>{std::string(kStationUrl)});
      } else if (entry.name == "AddInclusionArtist" || entry.name == "AddExclusionArtist") {
        EXPECT_TRUE(entry.arguments == std::vector<Argument>{std::string("Ada")} ||
                    entry.arguments == std::vector<Argument>{std::string("Bo")});
      }
    }
    // A finished start leaves the power button unlocked and the session free to exit.
    EXPECT_FALSE(Button("pbPower")->Locked());
    EXPECT_TRUE(Main().Session().CanExit());
    Main().close();
    ASSERT_TRUE(PumpUntil([this] { return !MainAlive(); }));
  }
}

TEST_F(StationEventsTest, NewStationPlaysTheRelayOnItsPortAndRemembersTheStation) {
  LoadWithRecentStation();
  PlayStation(16026);
  EXPECT_EQ(Main().Session().Player().URL(), "http://127.0.0.1:16026");
  EXPECT_EQ(Access().RelayPort(), 16026);
  EXPECT_EQ(Label("lblBitrate")->text(), "96K/sec");
  EXPECT_EQ(Label("lblLive")->text(), "Live");
  EXPECT_EQ(Main().Session().StationWebPage(), "http://lumen.example");
  EXPECT_EQ(Label("lblStation")->toolTip(), "http://lumen.example");
  QStringList names;
  QList<qint32> bitrates;
  // Two entries come back, with the station at index 1.
  Main().Session().Store().GetRecentList(names, bitrates);
  ASSERT_EQ(names.size(), 2);
  EXPECT_EQ(names[1], "Radio Lumen");

  // Buffering then playing switches the status line for the track labels.
  fake_engine::Raise(ts::kOnNewMedia, {std::string("Some Artist"), std::string("Some Title")});
  // The player's state reports are fed straight to the window's handler, buffering before playing
  // as a real player sends them.
  Access().wmp1_PlayStateChange(mediaplayer::kPlayStateBuffering);
  Access().wmp1_PlayStateChange(mediaplayer::kPlayStatePlaying);
  EXPECT_FALSE(Label("lblMessage")->isVisible());
  EXPECT_TRUE(Label("lblTrack")->isVisible());
  EXPECT_EQ(Label("lblArtist")->text(), "Some Artist");
  EXPECT_EQ(Label("lblTrack")->text(), "Some Title");
  EXPECT_TRUE(Button("pbNote")->isVisible());
  EXPECT_TRUE(Access().tmrStationScroll().isActive());
}

TEST_F(StationEventsTest, EmptyAddressMeansOfflineWithThePowerStillOn) {
  LoadWithRecentStation();
  // An empty address stops the engine and never starts a stream, yet the power and the other
  // controls stay on.
  fake_engine::Raise(ts::kOnHaveStationURL, {std::string()});
  EXPECT_EQ(fake_engine::CallNames(), Names{"StopStream"});
  EXPECT_EQ(Label("lblMessage")->text(), kOffline);
  EXPECT_TRUE(Button("pbPower")->Checked());
  EXPECT_TRUE(Button("pbStation")->Enabled());
  EXPECT_TRUE(Button("pbRecord")->Enabled());
}

TEST_F(StationEventsTest, TracksFinishedDuringAStationChangeReachTheIndex) {
  LoadWithRecentStation();
  PlayStation();
  // The engine finishes the last track inside the stop of the station change.
  fake_engine::SetCallHook([&](const fake_engine::Entry& call) {
    if (call.name == "StopStream") CacheTrack("/cache/last.mp3");
  });
  Main().Session().ChooseStation("Station Two", 128);
  Main().mnuStation_MenuItemSelected();
  fake_engine::SetCallHook(nullptr);

  const std::vector<fake_engine::Entry> log = fake_engine::Log();
  // The log keeps the event's nesting depth, which shows where it arrived.
  auto cached = std::find_if(log.begin(), log.end(), [](const auto& e) { return e.name == "OnFileCached"; });
  ASSERT_NE(cached, log.end());
  EXPECT_EQ(cached->depth, 1);  // inside StopStream
  // The station change still finishes with the request for the new station after the nested event.
  EXPECT_EQ(fake_engine::CallNames().back(), "RequestStationURL");
  EXPECT_EQ(CachedRows(), 1);
  EXPECT_TRUE(Button("pbPreviousTrack")->Enabled());
  EXPECT_TRUE(Button("pbGoBack")->Enabled());
  // The track is indexed but not playing: the session holds no cache time.
  EXPECT_TRUE(Main().Session().CacheTime().isEmpty());
}

TEST_F(StationEventsTest, CacheIndexFollowsTheEngine) {
  LoadWithRecentStation();
  PlayStation();
  CacheTrack("/cache/empty.mp3", 0);  // no duration: not indexed
  EXPECT_EQ(CachedRows(), 0);
  EXPECT_FALSE(Button("pbPreviousTrack")->Enabled());
  // Tracks finished within one second still get times of their own.
  CacheTrack("/cache/one.mp3");
  CacheTrack("/cache/two.mp3");
  CacheTrack("/cache/three.mp3");
  RecordSet rows;
  Main().Session().Store().GetCachedFileList(rows);
  ASSERT_EQ(rows.UpperBound(), 3);
  QStringList times;
  // Only row 1 to UpperBound hold tracks; duplicate times would shrink the list below 3.
  for (int row = 1; row <= 3; ++row) times << rows.At(row, kCachedCacheTime).toString();
  times.removeDuplicates();
  EXPECT_EQ(times.size(), 3) << times.join(",").toStdString();
  // The index takes the station's web page from the announcement.
  EXPECT_EQ(rows.At(1, kCachedStationWebAddress).toString(), "http://lumen.example");
  // A deleted file leaves the index, 3 rows down to 2.
  fake_engine::Raise(ts::kOnFileDeleted, {std::string("/cache/one.mp3")});
  EXPECT_EQ(CachedRows(), 2);
}

TEST_F(StationEventsTest, DisplayMessageFlags) {
  struct Case {
    bool stop, visibleStop, tuning, clearStation;
    bool stopsEngine, powerAfter;
  };
  // Fields in order: stop, visibleStop, tuning, clearStation, then whether StopStream is expected
  // and whether the power stays on.
  const Case cases[] = {
      {false, true, false, true, false, true},   // plain message
      {false, true, true, false, false, true},   // tuning label, station text kept
      {true, false, true, false, true, true},    // a station change: stop, power stays on
      {true, true, false, true, true, false},    // power-off: stop shown as off
  };
  for (const Case& c : cases) {
    LoadWithRecentStation();
    PlayStation();
    Pump(50);  // the media player's own reports are in
    // A known station text makes the effect of clearStation visible in the check below.
    Main().findChild<QLabel*>("lblStation")->setText("Station text");
    fake_engine::Clear();
    Main().DisplayMessage("Hello", {.bStop = c.stop,
                                   .bVisibleStop = c.visibleStop,
                                   .bTuning = c.tuning,
                                   .bClearStationText = c.clearStation});
    SCOPED_TRACE(testing::Message() << c.stop << c.visibleStop << c.tuning << c.clearStation);
    EXPECT_EQ(Label("lblMessage")->text(), "Hello");
    EXPECT_TRUE(Label("lblMessage")->isVisible());
    EXPECT_FALSE(Label("lblArtist")->isVisible());
    EXPECT_FALSE(Label("lblLive")->isVisible());
    EXPECT_EQ(Label("lblTuning")->isVisible(), c.tuning);
    // (a stop makes the media player report its status into the station label)
    if (!c.stop) {
      EXPECT_EQ(Label("lblStation")->text().isEmpty(), c.clearStation);
    }
    // Only the two cases with stop set reach the engine.
    EXPECT_EQ(fake_engine::CallNames(), c.stopsEngine ? Names{"StopStream"} : Names{});
    EXPECT_EQ(Button("pbPower")->Checked(), c.powerAfter);
    // The station button follows the power: off after a visible stop, on otherwise.
    EXPECT_EQ(Button("pbStation")->Enabled(), c.powerAfter);
    EXPECT_FALSE(Button("pbPower")->Locked());
    EXPECT_TRUE(Main().Session().CanExit());
    Main().close();
    ASSERT_TRUE(PumpUntil([this] { return !MainAlive(); }));
  }
}

TEST_F(StationEventsTest, DroppedConnectionShowsTheMessageUntilTheStationIsBack) {
  LoadWithRecentStation();
  PlayStation();
  fake_engine::Raise(ts::kOnConnectionDropped, {});
  EXPECT_EQ(Label("lblMessage")->text(), "Connection Dropped.  Attempting to re-connect...");
  // The dropped flag holds until the station is announced again.
  EXPECT_TRUE(Access().ConnectionDropped());
  EXPECT_TRUE(Button("pbPower")->Checked());
  PlayStation();  // the engine reconnected and announces the station again
  EXPECT_FALSE(Access().ConnectionDropped());
  EXPECT_EQ(Main().Session().Player().URL(), "http://127.0.0.1:16025");
}

TEST_F(StationEventsTest, OfflineStationStopsThePlayerAndKeepsThePowerOn) {
  LoadWithRecentStation();
  // The offline event comes while tuning, before any address.
  fake_engine::Raise(ts::kOnStationOffline, {});
  EXPECT_EQ(Label("lblMessage")->text(), kOffline);
  EXPECT_TRUE(Access().StationOffline());
  EXPECT_TRUE(Button("pbPower")->Checked());
  EXPECT_FALSE(Button("pbPower")->Locked());
}

// The session returns the player to the relay only after the announcement, and a second error
// within the pause waits for that pause to end.
TEST_F(StationEventsTest, PlayerErrorsReturnToTheRelayOnlyWhileStreamingAndAtMostOnceASecond) {
  LoadWithRecentStation();
  // Nothing streams yet: an error leaves the player alone.
  Main().Session().Player().setURL("/somewhere/else.mp3");
  Access().wmp1_Error();
  EXPECT_EQ(Main().Session().Player().URL(), "/somewhere/else.mp3");

  PlayStation();
  // A URL other than the relay shows whether the error sends the player back.
  Main().Session().Player().setURL("/somewhere/else.mp3");
  Access().wmp1_Error();
  EXPECT_EQ(Main().Session().Player().URL(), "http://127.0.0.1:16025");
  // A second error at once waits for the end of the pause.
  Main().Session().Player().setURL("/again.mp3");
  Access().wmp1_Error();
  EXPECT_EQ(Main().Session().Player().URL(), "/again.mp3");
  // The delayed return arrives without another error, within the 3-second wait.
  EXPECT_TRUE(PumpUntil([this] { return Main().Session().Player().URL() == "http://127.0.0.1:16025"; }, 3000));

  // After a stop there is no relay to return to.
  Main().DisplayMessage("", {.bStop = true, .bVisibleStop = false});
  Main().Session().Player().setURL("/after-stop.mp3");
  // Waiting past the pause keeps the pause from being the reason the URL is left alone.
  Pump(1100);
  Access().wmp1_Error();
  EXPECT_EQ(Main().Session().Player().URL(), "/after-stop.mp3");
}

}  // namespace
}  // namespace player
