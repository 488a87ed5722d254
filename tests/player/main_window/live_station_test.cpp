// The program's main window with the real engine against a local station: a
// scripted ICY station sending real MP3 tones faster than real time, and the
// local directory service pointing at it. The user picks the station, hears
// it through the relay, sees the titles change, steps back into the rewind
// cache and returns, and lives through a dropped connection. Screenshots of
// the window go into the build folder.
#include "tests/player/support/main_window_fixture.h"

#include "player/controls/image_button.h"
#include "platform/mediaplayer/media_player.h"
#include "store/options/class_options.h"
#include "tests/e2e/support/child_process.h"
#include "tests/e2e/support/engine_run.h"
#include "tests/e2e/support/fast_station.h"
#include "tests/e2e/support/local_services.h"
#include "tests/player/support/screenshot_folder.h"

#include <QDir>
#include <QFile>

namespace player {
namespace {

using namespace e2e;
using icy_station::Script;
using icy_station::ScriptedStation;

constexpr int kSpeed = 20;
constexpr int kTrackSeconds = 40;

void SaveScreenshot(QWidget& window, const QString& name) {
  EXPECT_TRUE(window.grab().save(ScreenshotFolder() + name));
}

class LiveStationTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    if (!HaveProgram("python3") || !HaveProgram("ffmpeg")) GTEST_SKIP() << "python3 or ffmpeg is missing";
    folder_ = FreshTestFolder("live-station");
    UseRealEngine();
  }
  void TearDown() override {
    MainWindowFixture::TearDown();
    directory_.Stop();
  }

  IcyBroadcast Tracks(const std::vector<std::string>& titles, int firstFrequency) {
    IcyBroadcast broadcast;
    int frequency = firstFrequency;
    for (const std::string& title : titles) {
      const std::string mp3 = ToneMp3(folder_, frequency += 110, kTrackSeconds);
      EXPECT_FALSE(mp3.empty());
      broadcast.Add(title, mp3);
    }
    return broadcast;
  }

  bool ShowsTrackLabels() {
    return Label("lblTrack")->isVisible() && !Label("lblMessage")->isVisible() && !Label("lblTrack")->text().isEmpty();
  }

  int CachedRows() {
    RecordSet rows;
    Main().Session().Store().GetCachedFileList(rows);
    return rows.IsTable() ? rows.UpperBound() : 0;
  }

  std::string folder_;
  LocalService directory_;
};

TEST_F(LiveStationTest, PlaysTheStationStepsThroughTheCacheAndSurvivesADrop) {
  // The first connection sends four tracks and is dropped when the test says;
  // the reconnection gets two more.
  const IcyBroadcast first = Tracks({"Alpha - One", "Beta - Two", "Gamma - Three", "Delta - Four"}, 330);
  const IcyBroadcast second = Tracks({"Epsilon - Five", "Zeta - Six"}, 880);
  const size_t piece = static_cast<size_t>(kFastStationKbps) * 1000 / 8 * kSpeed / 100;
  ScriptedStation station({Script().SendInPieces(first.Bytes(), piece, 10).WaitForGate().Close(),
                           PacedBroadcast(second, kSpeed)});
  ASSERT_TRUE(StartDirectoryService(directory_, SampleStationsFile(), station.Url("/live"), folder_));
  ::setenv("TOLVARINE_DIRECTORY_HOST", directory_.HostAndPort().c_str(), 1);
  // No catalog service: the check finds no update.
  ::setenv("TOLVARINE_CATALOG_HOST", "127.0.0.1:9", 1);
  {
    auto store = OpenStore();
    store->SetWorkingDirectory(QString::fromStdString(folder_) + "/work/");
    store->SetRecordDirectory(QString::fromStdString(folder_) + "/records/");
    QDir().mkpath(QString::fromStdString(folder_) + "/work");
    QDir().mkpath(QString::fromStdString(folder_) + "/records");
  }
  ASSERT_TRUE(LoadMainWindow());
  EXPECT_EQ(Label("lblMessage")->text(), "Select a station to begin.");
  SaveScreenshot(Main(), "main_select_station.png");

  // The user picks the station.
  Main().Session().ChooseStation(kPickedStationName, kPickedStationKbps);
  Main().mnuStation_MenuItemSelected();
  ASSERT_TRUE(PumpUntil([&] { return ShowsTrackLabels(); }, 30000)) << Label("lblMessage")->text().toStdString();
  EXPECT_TRUE(Main().Session().Player().URL().startsWith("http://127.0.0.1:"));
  EXPECT_EQ(Label("lblLive")->text(), "Live");
  EXPECT_EQ(Label("lblBitrate")->text(), "128K/sec");
  Pump(1500);  // the station name scrolls in
  SaveScreenshot(Main(), "main_playing.png");

  // The titles follow the broadcast.
  const QString firstTitle = Label("lblTrack")->text();
  ASSERT_TRUE(PumpUntil([&] { return Label("lblTrack")->text() != firstTitle; }, 30000));
  EXPECT_EQ(Label("lblArtist")->text().isEmpty(), false);

  // Three tracks complete into the rewind cache.
  ASSERT_TRUE(PumpUntil([&] { return CachedRows() >= 3; }, 60000)) << CachedRows();
  EXPECT_TRUE(Button("pbPreviousTrack")->Enabled());

  // Previous plays the newest; Next would return to live; the end of the
  // newest track returns to live by itself.
  RecordSet rows;
  Main().Session().Store().GetCachedFileList(rows);
  const QString newestPath = rows.At(1, kCachedFilePath).toString();
  Access().pbPreviousTrack_Click();
  EXPECT_EQ(Main().Session().Player().URL(), newestPath);
  EXPECT_EQ(Label("lblLive")->text(), "Cached");
  EXPECT_EQ(Button("pbNextTrack")->CoolTip(), "Return to the live broadcast");
  ASSERT_TRUE(PumpUntil([&] { return Main().Session().CacheTime().isEmpty(); }, 60000));
  EXPECT_TRUE(Main().Session().Player().URL().startsWith("http://127.0.0.1:"));
  ASSERT_TRUE(PumpUntil([&] { return ShowsTrackLabels(); }, 30000));

  // A cached file that vanished.
  QFile::remove(newestPath);
  Main().LoadCachedFile(QDateTime::currentDateTime(), "", "x", 128000, "", "", newestPath);
  EXPECT_EQ(Label("lblMessage")->text(),
            "The selected track is no longer in the cache.  Please choose another track.");
  // Back to the station for the drop.
  Main().mnuStation_MenuItemSelected();
  ASSERT_TRUE(PumpUntil([&] { return ShowsTrackLabels(); }, 30000));

  // The station drops the connection: the message, then the station again.
  station.OpenGate();
  ASSERT_TRUE(PumpUntil(
      [&] { return Label("lblMessage")->text() == "Connection Dropped.  Attempting to re-connect..."; }, 30000));
  ASSERT_TRUE(PumpUntil([&] { return ShowsTrackLabels(); }, 60000)) << Label("lblMessage")->text().toStdString();
  EXPECT_FALSE(Access().ConnectionDropped());
  EXPECT_TRUE(Messages().isEmpty()) << Messages().join("|").toStdString();
}

}  // namespace
}  // namespace player
