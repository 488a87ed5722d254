// Races of one station session against the recording engine and the real
// media player (a real MP3 played in real time by a fake audio sink): an
// answer for a station the user has left, a delayed return to the relay
// after the user picked a track, a station change while a cached track
// plays, a cached track picked while a station tunes (what the window shows
// of it, and what an offline answer or Live does to it), a preset key with
// the power off, and the notification icon's Show while the window unloads.
#include "tests/player/support/main_window_fixture.h"

#include "engine/application/application_interface.h"
#include "player/controls/image_button.h"
#include "player/controls/scroll_label.h"
#include "player/tray/frmSysTray.h"
#include "platform/mediaplayer/media_player.h"
#include "store/options/class_options.h"
#include "tests/e2e/support/fast_station.h"

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMetaObject>

#include <cstdlib>
#include <functional>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace player {
namespace {

namespace ts = tolvarine_stream;
using Names = std::vector<std::string>;

constexpr char kRelay[] = "http://127.0.0.1:16025";
constexpr int kMainRow1 = 10;  // the scan code of the main row's 1
const QString kOffline = "The requested station is currently offline.  Please choose another station.";

class SessionRacesTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    // Real-time playback, so that a cached track plays for as long as it lasts.
    const char* sink = std::getenv("TOLVARINE_AUDIO_SINK");
    ownSink_ = sink ? std::optional<std::string>(sink) : std::nullopt;
    setenv("TOLVARINE_AUDIO_SINK", "fakesink sync=true", 1);
    MainWindowFixture::SetUp();
  }
  void TearDown() override {
    MainWindowFixture::TearDown();
    if (ownSink_) {
      setenv("TOLVARINE_AUDIO_SINK", ownSink_->c_str(), 1);
    } else {
      unsetenv("TOLVARINE_AUDIO_SINK");
    }
  }

  // Powered on with the recent station "Station A", whose answer has not come yet.
  void LoadTuningStationA() {
    OpenStore()->AppendToRecentList("Station A", 96);
    ASSERT_TRUE(LoadMainWindow());
    ASSERT_EQ(LastRequest(), "Station A");
    fake_engine::Clear();
  }
  // Station A found and streaming (not yet announced, so the media player
  // has no relay to try), with two cached tracks of real audio (older first).
  void PlayStationAWithTwoCachedTracks() {
    LoadTuningStationA();
    QObject::connect(&Main().Session().Player(), &mediaplayer::MediaPlayer::PlayStateChange, &Main(),
                     [this](int state) { playState_ = state; });
    fake_engine::Raise(ts::kOnHaveStationURL, {std::string("http://127.0.0.1:8000/a")});
    const std::string mp3 = e2e::ToneMp3(DataHome().toStdString(), 440, 20);
    ASSERT_FALSE(mp3.empty());
    for (const char* name : {"older", "newer"}) {
      const QString path = DataHome() + "/" + name + ".mp3";
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(mp3.data(), static_cast<qint64>(mp3.size()));
      file.close();
      paths_ << path;
      fake_engine::Raise(ts::kOnFileCached, {path.toStdString(), std::string("Artist"), std::string(name),
                                             std::string("Jazz"), std::string("Station A"), 20, 128000, 4096});
      Pump(1100);  // cache times a second apart
    }
    fake_engine::Clear();
  }
  static std::string LastRequest() {
    const std::vector<fake_engine::Entry> requests = fake_engine::Calls("RequestStationURL");
    return requests.empty() ? std::string() : std::get<std::string>(requests.back().arguments.at(0));
  }
  // Presses Previous in the first pass of messages that finds `ready` true.
  void PressPreviousOnce(const std::function<bool()>& ready) {
    QMetaObject::invokeMethod(
        &Main(),
        [this, ready] {
          if (ready()) {
            Access().pbPreviousTrack_Click();
          } else {
            PressPreviousOnce(ready);
          }
        },
        Qt::QueuedConnection);
  }
  void PressPreviousOnceShown(const QString& text) {
    PressPreviousOnce([this, text] { return Label("lblMessage")->text() == text; });
  }
  // The station line moves: its frame changes while the scroll runs.
  bool StationLineMoves() {
    auto* station = dynamic_cast<ScrollLabel*>(Label("lblStation"));
    if (!station || !PumpUntil([this] { return Access().tmrStationScroll().isActive(); }, 5000)) return false;
    const QString first = station->ShownText();
    return PumpUntil([&] { return station->ShownText() != first; }, 5000) &&
           Access().tmrStationScroll().isActive();
  }
  void PressPreset(int digitKey, int scanCode) {
    QKeyEvent press(QEvent::KeyPress, digitKey, Qt::ControlModifier, scanCode, 0, 0);
    QCoreApplication::sendEvent(&Main(), &press);
  }

  QStringList paths_;
  int playState_ = 0;  // the media player's last reported state
  std::optional<std::string> ownSink_;
};

TEST_F(SessionRacesTest, AnswersForAStationTheUserHasLeftStartNothing) {
  LoadTuningStationA();
  // Station B is chosen; A's answers arrive while B's stop lets messages run,
  // and again after B's own answer.
  fake_engine::SetCallHook([](const fake_engine::Entry& call) {
    if (call.name != "StopStream") return;
    fake_engine::Raise(ts::kOnHaveStationURL, {std::string("http://127.0.0.1:8000/a")});
    fake_engine::Raise(ts::kOnStationOffline, {});
  });
  Main().Session().ChooseStation("Station B", 128);
  Main().mnuStation_MenuItemSelected();
  fake_engine::SetCallHook(nullptr);
  EXPECT_EQ(fake_engine::Calls("StartStream").size(), 0u);
  EXPECT_EQ(LastRequest(), "Station B");
  EXPECT_EQ(Label("lblMessage")->text(), "Station B");
  EXPECT_TRUE(Label("lblTuning")->isVisible());

  fake_engine::Raise(ts::kOnHaveStationURL, {std::string("http://127.0.0.1:8000/b")});
  fake_engine::Raise(ts::kOnHaveStationURL, {std::string("http://127.0.0.1:8000/a")});
  std::vector<std::string> started;
  for (const fake_engine::Entry& start : fake_engine::Calls("StartStream")) {
    started.push_back(std::get<std::string>(start.arguments.at(0)));
  }
  EXPECT_EQ(started, std::vector<std::string>{"http://127.0.0.1:8000/b"});
  EXPECT_NE(Label("lblMessage")->text(),
            "The requested station is currently offline.  Please choose another station.");

  fake_engine::Raise(ts::kOnNewStation, {std::string("id"), std::string("http://b.example"), 128, 16025});
  QStringList names{QString()};
  QList<qint32> bitrates{0};
  Main().Session().Store().GetRecentList(names, bitrates);
  ASSERT_GE(names.size(), 2);
  EXPECT_EQ(names[1], "Station B");
  EXPECT_EQ(Main().Session().StationWebPage(), "http://b.example");
}

TEST_F(SessionRacesTest, ATrackPickedWithinTheReturnPauseKeepsPlaying) {
  PlayStationAWithTwoCachedTracks();
  // The newer track cannot be decoded: its error sends the player back to
  // the relay at once, and its media error asks again, within the pause.
  QFile broken(paths_[1]);
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
  broken.write(QByteArray(8192, 'x'));
  broken.close();
  Access().pbPreviousTrack_Click();
  ASSERT_TRUE(PumpUntil([this] { return Main().Session().ReturnToRelayPending(); }, 5000));
  EXPECT_EQ(Main().Session().Player().URL(), kRelay);
  // The window says what plays now: the live broadcast.
  EXPECT_EQ(Label("lblLive")->text(), "Live");
  EXPECT_TRUE(Main().Session().CacheTime().isEmpty());
  EXPECT_FALSE(Button("pbLive")->Enabled());

  // The user picks the older track in the cached tracks dialog before the pause is over.
  RecordSet rows;
  Main().Session().Store().GetCachedFileList(rows);  // newest first
  ASSERT_EQ(rows.At(2, kCachedFilePath).toString(), paths_[0]);
  Main().LoadCachedFile(QDateTime::fromString(rows.At(2, kCachedCacheTime).toString(), "yyyy-MM-dd hh:mm:ss"), "",
                        "Station A", 128000, "Artist", "older", paths_[0]);
  ASSERT_EQ(Main().Session().Player().URL(), paths_[0]);
  EXPECT_FALSE(Main().Session().ReturnToRelayPending());
  Pump(1500);
  EXPECT_EQ(Main().Session().Player().URL(), paths_[0]);
  EXPECT_EQ(Label("lblLive")->text(), "Cached");
  EXPECT_EQ(playState_, mediaplayer::kPlayStatePlaying);
}

TEST_F(SessionRacesTest, AStationChangeDuringCachedPlayNeverAdvancesTheCachedTracks) {
  PlayStationAWithTwoCachedTracks();
  Access().pbPreviousTrack_Click();
  Access().pbPreviousTrack_Click();
  ASSERT_EQ(Main().Session().Player().URL(), paths_[0]);
  ASSERT_TRUE(PumpUntil(
      [this] { return playState_ == mediaplayer::kPlayStatePlaying; }, 5000));

  // A finisher keeps the engine's stop waiting for a while.
  QStringList shownDuringStop;
  fake_engine::SetCallHook([&](const fake_engine::Entry& call) {
    if (call.name != "StopStream") return;
    Pump(400);
    shownDuringStop << Main().Session().Player().URL() << Label("lblMessage")->text();
  });
  Main().Session().ChooseStation("Station B", 128);
  Main().mnuStation_MenuItemSelected();
  fake_engine::SetCallHook(nullptr);
  Pump(300);

  EXPECT_EQ(shownDuringStop, (QStringList{paths_[0], "Station B"}));
  EXPECT_EQ(Main().Session().Player().URL(), paths_[0]);
  EXPECT_NE(playState_, mediaplayer::kPlayStatePlaying);
  EXPECT_TRUE(Main().Session().CacheTime().isEmpty());
  EXPECT_EQ(Label("lblMessage")->text(), "Station B");
  EXPECT_EQ(LastRequest(), "Station B");
}

TEST_F(SessionRacesTest, ATrackChosenWhileAStationTunesPlaysOnAndLiveReturnsToThatStation) {
  PlayStationAWithTwoCachedTracks();
  fake_engine::Raise(ts::kOnNewStation, {std::string("id"), std::string("http://a.example"), 96, 16025});
  enum class Previous { NotPressed, BeforeTheStop, AsTheStopBegins, DuringTheStop, AfterTheRequest, AsItArrives };
  // A press taken up before the station change stopped the media player ends with that stop.
  const std::pair<const char*, Previous> cases[] = {
      {"no Previous: the station plays when it arrives", Previous::NotPressed},
      {"Previous taken up before the station change stops the player", Previous::BeforeTheStop},
      {"Previous taken up as the stop begins", Previous::AsTheStopBegins},
      {"Previous while the station change stops the stream", Previous::DuringTheStop},
      {"Previous while the station is looked up", Previous::AfterTheRequest},
      {"Previous while the window takes in the station's arrival", Previous::AsItArrives},
  };
  qint32 port = 16026;
  for (const auto& [name, previous] : cases) {
    SCOPED_TRACE(name);
    const QString station = QString("Station %1").arg(port);
    const std::string webPage = "http://station" + std::to_string(port) + ".example";
    const bool cachedPlaysOn = previous == Previous::DuringTheStop || previous == Previous::AfterTheRequest ||
                               previous == Previous::AsItArrives;
    // The engine's stop takes a while, as a real one does.
    PlayMode modeAfterTheStop = PlayMode::Tuning;
    fake_engine::SetCallHook([&, previous = previous](const fake_engine::Entry& call) {
      if (call.name != "StopStream") return;
      if (previous == Previous::DuringTheStop) {
        // The track is under way before the engine's stop returns.
        Access().pbPreviousTrack_Click();
        PumpUntil([this] { return playState_ == mediaplayer::kPlayStatePlaying; }, 5000);
      }
      Pump(300);
      modeAfterTheStop = Main().Session().Mode();
    });
    if (previous == Previous::BeforeTheStop) {
      QMetaObject::invokeMethod(
          &Main(), [this] { Access().pbPreviousTrack_Click(); }, Qt::QueuedConnection);
    }
    if (previous == Previous::AsTheStopBegins) PressPreviousOnceShown(station);
    Main().Session().ChooseStation(station, 128);
    Main().mnuStation_MenuItemSelected();
    fake_engine::SetCallHook(nullptr);
    // The newest track chosen did not advance to the live broadcast while the engine stopped.
    EXPECT_NE(modeAfterTheStop, PlayMode::Live);
    if (previous == Previous::AfterTheRequest) Access().pbPreviousTrack_Click();
    fake_engine::Raise(ts::kOnHaveStationURL, {std::string("http://127.0.0.1:8000/") + std::to_string(port)});
    // The live broadcast is about to be played when the press is taken up.
    if (previous == Previous::AsItArrives) PressPreviousOnce([this] { return Main().Session().Mode() == PlayMode::Live; });
    fake_engine::Raise(ts::kOnNewStation, {std::string("id"), webPage, 128, port});

    if (cachedPlaysOn) {
      EXPECT_EQ(Main().Session().Player().URL(), paths_[1]);
      EXPECT_EQ(Label("lblLive")->text(), "Cached");
      EXPECT_EQ(Button("pbNextTrack")->CoolTip(), "Return to the live broadcast");
      EXPECT_TRUE(Button("pbNextTrack")->Enabled());
      EXPECT_TRUE(Button("pbLive")->Enabled());
      EXPECT_TRUE(PumpUntil([this] { return playState_ == mediaplayer::kPlayStatePlaying; }, 5000));
      // The station line scrolls the name of the cached track's station.
      EXPECT_EQ(Access().ShownStation(), "Station A");
      EXPECT_TRUE(StationLineMoves()) << Label("lblStation")->text().toStdString();
      EXPECT_EQ(Main().Session().Player().URL(), paths_[1]);
      Access().pbLive_Click();
    }
    EXPECT_EQ(Main().Session().Player().URL(), QString("http://127.0.0.1:%1").arg(port));
    EXPECT_EQ(Label("lblLive")->text(), "Live");
    EXPECT_EQ(Access().ShownWebPage(), QString::fromStdString(webPage));
    EXPECT_FALSE(Button("pbNextTrack")->Enabled());
    EXPECT_FALSE(Button("pbLive")->Enabled());
    ++port;
  }
}

TEST_F(SessionRacesTest, LiveAndNextNeverSendThePlayerToARelayNoStreamFeeds) {
  PlayStationAWithTwoCachedTracks();
  // Station A's relay: a port that no later stream feeds.
  fake_engine::Raise(ts::kOnNewStation, {std::string("id"), std::string("http://a.example"), 96, 16031});
  enum class Then { EmptyAddress, StationOffline, LivePressed };
  const std::pair<const char*, Then> cases[] = {
      {"the lookup finds no address", Then::EmptyAddress},
      {"the station is offline", Then::StationOffline},
      {"Live pressed while the station is looked up", Then::LivePressed},
  };
  qint32 port = 16032;
  for (const auto& [name, then] : cases) {
    SCOPED_TRACE(name);
    const QString station = QString("Station %1").arg(port);
    Main().Session().ChooseStation(station, 128);
    Main().mnuStation_MenuItemSelected();
    // A cached track chosen while the station tunes.
    Access().pbPreviousTrack_Click();
    ASSERT_EQ(Main().Session().Player().URL(), paths_[1]);
    ASSERT_TRUE(PumpUntil([this] { return playState_ == mediaplayer::kPlayStatePlaying; }, 5000));
    fake_engine::Clear();

    switch (then) {
      case Then::EmptyAddress: fake_engine::Raise(ts::kOnHaveStationURL, {std::string()}); break;
      case Then::StationOffline: fake_engine::Raise(ts::kOnStationOffline, {}); break;
      case Then::LivePressed: Access().pbLive_Click(); break;
    }
    // The track has ended, and nothing is left to return to.
    EXPECT_TRUE(PumpUntil([this] { return playState_ == mediaplayer::kPlayStateStopped; }, 5000));
    EXPECT_FALSE(Main().Session().Player().URL().startsWith("http:"));
    EXPECT_TRUE(Main().Session().CacheTime().isEmpty());
    EXPECT_NE(Label("lblLive")->text(), "Cached");
    EXPECT_EQ(Button("pbNextTrack")->CoolTip(), "Play the next track");
    EXPECT_FALSE(Button("pbNextTrack")->Enabled());
    EXPECT_FALSE(Button("pbLive")->Enabled());
    EXPECT_FALSE(Access().tmrStationScroll().isActive());

    if (then == Then::LivePressed) {
      // Still tuning: the station plays from its own relay once it is there.
      EXPECT_EQ(Label("lblMessage")->text(), station);
      EXPECT_TRUE(Label("lblTuning")->isVisible());
      fake_engine::Raise(ts::kOnHaveStationURL, {std::string("http://127.0.0.1:8000/") + std::to_string(port)});
      fake_engine::Raise(ts::kOnNewStation, {std::string("id"), std::string("http://b.example"), 128, port});
      EXPECT_EQ(Main().Session().Player().URL(), QString("http://127.0.0.1:%1").arg(port));
      EXPECT_EQ(Label("lblLive")->text(), "Live");
    } else {
      EXPECT_EQ(Label("lblMessage")->text(), kOffline);
      EXPECT_TRUE(Access().StationOffline());
      // A cached track chosen now plays; Next after the newest says the station is offline.
      fake_engine::Clear();
      Access().pbPreviousTrack_Click();
      ASSERT_EQ(Main().Session().Player().URL(), paths_[1]);
      ASSERT_TRUE(PumpUntil([this] { return playState_ == mediaplayer::kPlayStatePlaying; }, 5000));
      EXPECT_TRUE(Button("pbLive")->Enabled());
      Access().pbNextTrack_Click();
      EXPECT_EQ(Label("lblMessage")->text(), kOffline);
      EXPECT_TRUE(PumpUntil([this] { return playState_ == mediaplayer::kPlayStateStopped; }, 5000));
      EXPECT_FALSE(Main().Session().Player().URL().startsWith("http:"));
      EXPECT_FALSE(Button("pbLive")->Enabled());
      EXPECT_EQ(fake_engine::CallNames(), Names{});
    }
    ++port;
  }
}

TEST_F(SessionRacesTest, PresetKeysDoNothingWithThePowerOff) {
  {
    auto store = OpenStore();
    store->SetFavoriteList({"", "Station One"}, {0, 128}, {0, 1});
    store->AppendToRecentList("Station A", 96);
  }
  ASSERT_TRUE(LoadMainWindow());
  Click("pbPower");
  ASSERT_FALSE(Button("pbPower")->Checked());
  fake_engine::Clear();

  PressPreset(Qt::Key_1, kMainRow1);
  EXPECT_EQ(fake_engine::CallNames(), Names{});
  EXPECT_FALSE(Label("lblTuning")->isVisible());
  EXPECT_TRUE(Label("lblMessage")->text().isEmpty());
  EXPECT_FALSE(Button("pbPower")->Checked());

  // Powered on again, the same key tunes in its station.
  Click("pbPower");
  fake_engine::Clear();
  PressPreset(Qt::Key_1, kMainRow1);
  EXPECT_EQ(LastRequest(), "Station One");
}

TEST_F(SessionRacesTest, TheIconsShowDoesNothingOnceTheWindowUnloads) {
  LoadTuningStationA();
  QPointer<frmSysTray> tray = Main().SysTray;
  bool visibleAfterShow = true;
  bool iconShownDuringUnload = true;
  fake_engine::SetCallHook([&](const fake_engine::Entry& call) {
    if (call.name != "StopStream" || !MainAlive() || !tray) return;
    iconShownDuringUnload = tray->IconShown();
    tray->menuShow_Click();
    Pump(20);
    visibleAfterShow = MainAlive() && Main().isVisible();
  });
  Main().close();
  ASSERT_TRUE(PumpUntil([this] { return !MainAlive(); }));
  fake_engine::SetCallHook(nullptr);
  EXPECT_FALSE(iconShownDuringUnload);
  EXPECT_FALSE(visibleAfterShow);
}

}  // namespace
}  // namespace player
