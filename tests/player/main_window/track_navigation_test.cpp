// Stepping through the cached tracks with the recording engine and a real
// cache index: the buttons and their previews, Previous, Next, Live, the
// advance when a cached track ends, and a chosen track whose file is gone.
#include "tests/player/support/main_window_fixture.h"

#include "engine/application/application_interface.h"
#include "player/controls/image_button.h"
#include "platform/mediaplayer/media_player.h"
#include "store/options/class_options.h"
#include "tests/e2e/support/fast_station.h"

#include <QFile>
#include <QFileInfo>

namespace player {
namespace {

namespace ts = tolvarine_stream;
using Names = std::vector<std::string>;

// The URL the tests expect the player to hold while live. It is not the one raised with
// OnHaveStationURL; its port is the last argument of the OnNewStation event raised in
// PlayLiveWithThreeCachedTracks.
constexpr char kRelay[] = "http://127.0.0.1:16025";

// The fixture keeps the three cached paths in paths_ oldest first. paths_[2] is the newest, the
// one a first Previous reaches, and paths_[0] is the oldest.
class TrackNavigationTest : public MainWindowFixture {
 protected:
  // The newest cached track becomes real audio of that length: the player plays
  // it to its end (a file it cannot read would send it back to the live
  // broadcast at once).
  void MakeNewestTrackAudio(int seconds) {
    // ToneMp3 returns the bytes of a 440 tone lasting the given seconds; an empty result fails the
    // assert. A fatal assert only leaves this helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test too.
    const std::string mp3 = e2e::ToneMp3(DataHome().toStdString(), 440, seconds);
    ASSERT_FALSE(mp3.empty());
    // The newest cached file is overwritten in place and no new cache event is raised, so its
    // cache entry stays as set up. Truncate drops the placeholder text before the audio bytes go
    // in.
    QFile newest(paths_[2]);
    ASSERT_TRUE(newest.open(QIODevice::WriteOnly | QIODevice::Truncate));
    newest.write(mp3.data(), static_cast<qint64>(mp3.size()));
  }

  // Live on a station, with three cached tracks (oldest first: one, two, three).
  void PlayLiveWithThreeCachedTracks() {
    // The 96 here and in the OnNewStation event below is the live bitrate that the return to live
    // is later expected to show as "96K/sec".
    OpenStore()->AppendToRecentList("Radio Lumen", 96);
    ASSERT_TRUE(LoadMainWindow());
    // The events are raised in this order: station URL, new station, then the live media. The
    // second OnNewStation argument is the page ShownWebPage must show after a return to live, and
    // the artist raised next is what lblArtist shows again then.
    fake_engine::Raise(ts::kOnHaveStationURL, {std::string("http://127.0.0.1:8000/live")});
    fake_engine::Raise(ts::kOnNewStation, {std::string("id"), std::string("http://lumen.example"), 96, 16025});
    fake_engine::Raise(ts::kOnNewMedia, {std::string("Live Artist"), std::string("Live Title")});
    // Each file holds placeholder text, not audio. In the OnFileCached arguments, 187 seconds
    // becomes the preview's "0:03:07" (3 × 60 + 7), and 128000 becomes "128K/sec".
    for (const char* name : {"one", "two", "three"}) {
      const QString path = DataHome() + "/" + name + ".mp3";
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("not really audio");
      paths_ << path;
      fake_engine::Raise(ts::kOnFileCached, {path.toStdString(), std::string("Artist ") + name,
                                             std::string("Title ") + name, std::string("Jazz"),
                                             std::string("Radio Lumen"), 187, 128000, 16});
    }
    // This drops what the fake engine recorded during setup, so later CallNames checks see only
    // the calls a test itself causes.
    fake_engine::Clear();
  }
  // This scans the store's cached-file rows, numbered 1 through UpperBound inclusive, for the path
  // and returns its cache time text. It returns an empty string when no row matches. Tests compare
  // it with Session().CacheTime() or parse it as "yyyy-MM-dd hh:mm:ss" for LoadCachedFile.
  QString CacheTimeOf(const QString& path) {
    RecordSet rows;
    Main().Session().Store().GetCachedFileList(rows);
    for (int row = 1; row <= rows.UpperBound(); ++row) {
      if (rows.At(row, kCachedFilePath).toString() == path) return rows.At(row, kCachedCacheTime).toString();
    }
    return {};
  }
  // These are the paths in the order they were cached.
  QStringList paths_;
};

TEST_F(TrackNavigationTest, PreviousPlaysTheNewestAndNextReturnsToLive) {
  PlayLiveWithThreeCachedTracks();
  // While live with cached tracks, only going back is possible. Next and Live stay off because
  // live is already the newest place.
  EXPECT_TRUE(Button("pbPreviousTrack")->Enabled());
  EXPECT_TRUE(Button("pbGoBack")->Enabled());
  EXPECT_FALSE(Button("pbNextTrack")->Enabled());
  EXPECT_FALSE(Button("pbLive")->Enabled());
  // The preview of the newest track, as the store formats it.
  EXPECT_EQ(Button("pbPreviousTrack")->CoolTip(),
            "Artist.......Artist three\nTrack.......Title three\nStation......Radio Lumen\r\n"
            "Genre.......Jazz\r\nDuration....0:03:07\r\nBitrate......128K/sec");
  // Live does nothing while live.
  Access().pbLive_Click();
  EXPECT_EQ(Main().Session().Player().URL(), kRelay);

  // The first Previous plays the newest file, and the session takes that file's cache time from
  // the store.
  Access().pbPreviousTrack_Click();
  EXPECT_EQ(Main().Session().Player().URL(), paths_[2]);
  EXPECT_EQ(Main().Session().CacheTime(), CacheTimeOf(paths_[2]));
  EXPECT_EQ(Label("lblLive")->text(), "Cached");
  EXPECT_EQ(Label("lblMessage")->text(), "Loading previous track...");
  EXPECT_EQ(Label("lblArtist")->text(), "Artist three");
  EXPECT_EQ(Label("lblBitrate")->text(), "128K/sec");
  // On the newest cached track nothing newer is cached, so Next's tooltip names the live broadcast
  // instead of a preview.
  EXPECT_EQ(Button("pbNextTrack")->CoolTip(), "Return to the live broadcast");
  EXPECT_TRUE(Button("pbNextTrack")->Enabled());
  EXPECT_TRUE(Button("pbLive")->Enabled());

  // A second Previous steps to paths_[1]. Next's preview then describes track three, the one Next
  // will reach.
  Access().pbPreviousTrack_Click();
  EXPECT_EQ(Main().Session().Player().URL(), paths_[1]);
  EXPECT_TRUE(Button("pbNextTrack")->CoolTip().startsWith("Artist.......Artist three"));
  Access().pbNextTrack_Click();
  EXPECT_EQ(Main().Session().Player().URL(), paths_[2]);
  EXPECT_EQ(Label("lblMessage")->text(), "Loading next track...");

  // Next from the newest cached track returns live. The cache time empties, and the labels come
  // back from the live media and station events raised in setup.
  Access().pbNextTrack_Click();
  EXPECT_EQ(Main().Session().Player().URL(), kRelay);
  EXPECT_TRUE(Main().Session().CacheTime().isEmpty());
  EXPECT_EQ(Label("lblMessage")->text(), "Returning to live broadcast...");
  EXPECT_EQ(Label("lblLive")->text(), "Live");
  EXPECT_EQ(Label("lblArtist")->text(), "Live Artist");
  EXPECT_EQ(Label("lblBitrate")->text(), "96K/sec");
  EXPECT_EQ(Access().ShownWebPage(), "http://lumen.example");
  EXPECT_FALSE(Button("pbNextTrack")->Enabled());
}

TEST_F(TrackNavigationTest, TheEndOfTheNewestCachedTrackReturnsToLive) {
  PlayLiveWithThreeCachedTracks();
  // The 2-second tone lets the player reach a real end. A stopped state does not advance at once:
  // it starts tmrDelayedNextTrack at 100 ms. Here the newest track has nothing after it, so the
  // advance returns live within the 3000 ms pump.
  ASSERT_NO_FATAL_FAILURE(MakeNewestTrackAudio(2));
  Access().pbPreviousTrack_Click();
  Access().wmp1_PlayStateChange(mediaplayer::kPlayStateStopped);
  EXPECT_TRUE(Access().tmrDelayedNextTrack().isActive());
  EXPECT_EQ(Access().tmrDelayedNextTrack().interval(), 100);
  ASSERT_TRUE(PumpUntil([this] { return Main().Session().CacheTime().isEmpty(); }, 3000));
  EXPECT_EQ(Main().Session().Player().URL(), kRelay);
  EXPECT_EQ(Label("lblMessage")->text(), "Returning to live broadcast...");
  EXPECT_FALSE(Access().tmrDelayedNextTrack().isActive());
}

TEST_F(TrackNavigationTest, LiveDropsTheAdvanceOfATrackThatEndsAsItIsPressed) {
  PlayLiveWithThreeCachedTracks();
  ASSERT_NO_FATAL_FAILURE(MakeNewestTrackAudio(2));
  Access().pbPreviousTrack_Click();
  // The track's end is on its way when Live is pressed: it is handled while
  // the return to the relay lets messages run.
  mediaplayer::MediaPlayer& player = Main().Session().Player();
  // The queued call posts the stop so it is delivered only when events are processed. That happens
  // inside pbLive_Click, after Live has begun its return.
  QMetaObject::invokeMethod(
      &player, [&player] { emit player.PlayStateChange(mediaplayer::kPlayStateStopped); }, Qt::QueuedConnection);
  Access().pbLive_Click();
  EXPECT_TRUE(Main().Session().CacheTime().isEmpty());
  EXPECT_EQ(player.URL(), kRelay);
  // Else it would fire on the next track the user chooses and skip it.
  EXPECT_FALSE(Access().tmrDelayedNextTrack().isActive());
}

TEST_F(TrackNavigationTest, PreviousRightAfterATrackEndedDropsItsAdvance) {
  PlayLiveWithThreeCachedTracks();
  ASSERT_NO_FATAL_FAILURE(MakeNewestTrackAudio(2));
  Access().pbPreviousTrack_Click();
  Access().wmp1_PlayStateChange(mediaplayer::kPlayStateStopped);
  ASSERT_TRUE(Access().tmrDelayedNextTrack().isActive());
  // The user goes back once more before the advance came: that track plays,
  // and no advance skips it.
  Access().pbPreviousTrack_Click();
  // paths_[1] shows that Previous stepped one older than paths_[2] and was not skipped. The
  // pending advance must be stopped, not left to fire on this track.
  EXPECT_EQ(Main().Session().Player().URL(), paths_[1]);
  EXPECT_FALSE(Access().tmrDelayedNextTrack().isActive());
}

TEST_F(TrackNavigationTest, ADroppedConnectionLeavesACachedTrackPlaying) {
  PlayLiveWithThreeCachedTracks();
  Access().pbPreviousTrack_Click();
  fake_engine::Raise(ts::kOnConnectionDropped, {});
  // The drop is recorded, but the cached track keeps its URL and its message.
  EXPECT_TRUE(Access().ConnectionDropped());
  EXPECT_EQ(Main().Session().Player().URL(), paths_[2]);
  EXPECT_EQ(Label("lblMessage")->text(), "Loading previous track...");
  // Back to live, the message says why there is no sound yet.
  Access().pbLive_Click();
  EXPECT_EQ(Label("lblMessage")->text(), "Connection Dropped.  Attempting to re-connect...");
}

TEST_F(TrackNavigationTest, AChosenTrackPlaysWithItsOwnLabels) {
  PlayLiveWithThreeCachedTracks();
  const QString time = CacheTimeOf(paths_[0]);
  const QDateTime when = QDateTime::fromString(time, "yyyy-MM-dd hh:mm:ss");
  // The labels come from these arguments, not from the store. For example, 127500 shows as 127.5
  // formatted by QLocale, so the decimal sign follows the locale. Next's preview is track two, the
  // one cached after track one.
  Main().LoadCachedFile(when, "http://one.example", "Radio One", 127500, "Artist one", "Title one", paths_[0]);
  EXPECT_EQ(Main().Session().CacheTime(), time);
  EXPECT_EQ(Main().Session().Player().URL(), paths_[0]);
  EXPECT_EQ(Label("lblMessage")->text(), "Loading track selection...");
  EXPECT_EQ(Label("lblBitrate")->text(), QLocale().toString(127.5) + "K/sec");
  EXPECT_EQ(Access().ShownStation(), "Radio One");
  EXPECT_TRUE(Button("pbNextTrack")->CoolTip().startsWith("Artist.......Artist two"));
}

TEST_F(TrackNavigationTest, AVanishedTrackStopsOnlyThePlayerAndLiveReturns) {
  // Record mode is set in the store before the window loads, so pbRecord starts checked and can be
  // seen to stay so.
  OpenStore()->SetRecordMode(true);
  PlayLiveWithThreeCachedTracks();
  const QDateTime two = QDateTime::fromString(CacheTimeOf(paths_[1]), "yyyy-MM-dd hh:mm:ss");
  const QDateTime three = QDateTime::fromString(CacheTimeOf(paths_[2]), "yyyy-MM-dd hh:mm:ss");
  QFile::remove(paths_[2]);
  // The same checks run twice: once choosing the vanished file while live, and once while another
  // cached track plays. Each pass ends back live through pbLive_Click.
  for (const bool fromCachedTrack : {false, true}) {
    SCOPED_TRACE(fromCachedTrack ? "chosen while a cached track plays" : "chosen while live");
    if (fromCachedTrack) {
      Main().LoadCachedFile(two, "", "Radio Lumen", 128000, "Artist two", "Title two", paths_[1]);
    }
    // The clear comes after the optional load of track two, so CallNames covers only the vanished
    // file's load and the return to live.
    fake_engine::Clear();
    Main().LoadCachedFile(three, "", "Radio Lumen", 128000, "Artist three", "Title three", paths_[2]);
    EXPECT_EQ(Label("lblMessage")->text(),
              "The selected track is no longer in the cache.  Please choose another track.");
    // The engine goes on streaming and recording.
    EXPECT_EQ(fake_engine::CallNames(), Names{});
    EXPECT_TRUE(Button("pbPower")->Checked());
    EXPECT_TRUE(Button("pbRecord")->Checked());
    EXPECT_EQ(Button("pbNextTrack")->CoolTip(), "Return to the live broadcast");
    EXPECT_TRUE(Button("pbNextTrack")->Enabled());
    EXPECT_TRUE(Button("pbLive")->Enabled());
    // The player's stop does not advance to another track.
    Pump(300);
    EXPECT_FALSE(Access().tmrDelayedNextTrack().isActive());
    EXPECT_EQ(Label("lblMessage")->text(),
              "The selected track is no longer in the cache.  Please choose another track.");

    Access().pbLive_Click();
    EXPECT_EQ(Main().Session().Player().URL(), kRelay);
    EXPECT_EQ(Label("lblMessage")->text(), "Returning to live broadcast...");
    EXPECT_EQ(Label("lblLive")->text(), "Live");
    EXPECT_FALSE(Button("pbLive")->Enabled());
    EXPECT_EQ(fake_engine::CallNames(), Names{});
  }

  // A dropped connection leaves the message where nothing plays; Live tells of the drop.
  Main().LoadCachedFile(three, "", "Radio Lumen", 128000, "Artist three", "Title three", paths_[2]);
  fake_engine::Raise(ts::kOnConnectionDropped, {});
  EXPECT_EQ(Label("lblMessage")->text(),
            "The selected track is no longer in the cache.  Please choose another track.");
  Access().pbLive_Click();
  EXPECT_EQ(Label("lblMessage")->text(), "Connection Dropped.  Attempting to re-connect...");
  EXPECT_EQ(Main().Session().Player().URL(), kRelay);
}

TEST_F(TrackNavigationTest, CaptureOfAVanishedTrackSaysItIsGoneAndMakesNoFolder) {
  PlayLiveWithThreeCachedTracks();
  const QString recordFolder = DataHome() + "/Recordings/";
  // The record folder lies under the data home, so the test can check that no station folder
  // appears in it.
  Main().Session().Store().SetRecordDirectory(recordFolder);
  const QDateTime three = QDateTime::fromString(CacheTimeOf(paths_[2]), "yyyy-MM-dd hh:mm:ss");
  QFile::remove(paths_[2]);
  Main().LoadCachedFile(three, "", "Radio Lumen", 128000, "Artist three", "Title three", paths_[2]);
  // This drops the message from LoadCachedFile, so Messages holds only what the capture reports.
  ClearMessages();

  Click("pbCapture");
  EXPECT_EQ(Messages(), QStringList{"The selected track is no longer in the cache.  Please choose another track."});
  EXPECT_FALSE(QFileInfo::exists(recordFolder + "Radio Lumen"));
  EXPECT_EQ(fake_engine::Calls("CaptureCurrentTrack").size(), 0u);
}

TEST_F(TrackNavigationTest, PowerOffWhileACachedTrackPlaysStopsEverything) {
  PlayLiveWithThreeCachedTracks();
  Access().pbPreviousTrack_Click();
  Click("pbPower");
  // Setup cleared the calls, so StopStream is the only engine call power-off makes here.
  EXPECT_EQ(fake_engine::CallNames(), Names{"StopStream"});
  EXPECT_FALSE(Button("pbPreviousTrack")->Enabled());
  EXPECT_FALSE(Button("pbNextTrack")->Enabled());
  EXPECT_FALSE(Button("pbLive")->Enabled());
  // None of the ten volume level buttons, pbVolLevel0 to pbVolLevel9, may stay checked.
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(Button(QString("pbVolLevel%1").arg(i))->Checked());
  // A stop reported now does not advance: the power is off.
  Access().wmp1_PlayStateChange(mediaplayer::kPlayStateStopped);
  EXPECT_FALSE(Access().tmrDelayedNextTrack().isActive());
}

}  // namespace
}  // namespace player
