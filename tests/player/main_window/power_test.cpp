// Start-up and the power switch, with the recording engine: the first start
// on an empty database, the recent station, station files, the saved window
// position, power off, failures, and a close while the player is busy.
#include "tests/player/support/main_window_fixture.h"

#include "engine/application/application_interface.h"
#include "player/controls/image_button.h"
#include "platform/shell/shell.h"
#include "store/options/class_options.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>

namespace player {
namespace {

namespace ts = tolvarine_stream;
using Names = std::vector<std::string>;

// Adds to the fixture two helpers: one writes a station file, and the other reads the first
// station request from the fake engine's call log.
class PowerTest : public MainWindowFixture {
 protected:
  // Each call overwrites the same station.tsf in the data home. The QFile closes when it leaves
  // scope, so the content is on disk before the caller passes the path on.
  QString WriteStationFile(const QByteArray& content) {
    const QString path = DataHome() + "/station.tsf";
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
  }
  // The station the player asked the engine for, or "" when none.
  static std::string RequestedStation() {
    // Only the first RequestStationURL entry counts, even if the log holds several, so callers
    // clear the log before each case.
    for (const fake_engine::Entry& entry : fake_engine::Log()) {
      if (entry.name == "RequestStationURL") {
        // Argument 0 is the station name and argument 1 the rate as int32_t, joined as
        // "name@rate", e.g. "Radio Lumen" and 96 give "Radio Lumen@96"; std::get throws if the
        // logged types differ.
        return std::get<std::string>(entry.arguments[0]) + "@" + std::to_string(std::get<int32_t>(entry.arguments[1]));
      }
    }
    return "";
  }
};

TEST_F(PowerTest, FirstStartOnAnEmptyDatabaseAsksForAStation) {
  ASSERT_TRUE(LoadMainWindow());
  EXPECT_EQ(Label("lblMessage")->text(), "Select a station to begin.");
  EXPECT_TRUE(Main().isVisible());
  EXPECT_TRUE(Button("pbPower")->Checked());
  EXPECT_FALSE(Button("pbPower")->Locked());
  EXPECT_TRUE(Main().Session().CanExit());
  EXPECT_EQ(Main().Session().Store().Volume(), 40);
  EXPECT_FALSE(Button("pbRecord")->Checked());
  // The default volume of 40 lights the first four of the ten level buttons: indices 0 to 3
  // checked, 4 to 9 not.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Button(QString("pbVolLevel%1").arg(i))->Checked(), i < 4) << i;
  // With an empty cache index the track buttons are off.
  EXPECT_FALSE(Button("pbPreviousTrack")->Enabled());
  EXPECT_FALSE(Button("pbGoBack")->Enabled());
  EXPECT_FALSE(Button("pbNextTrack")->Enabled());
  EXPECT_FALSE(Button("pbLive")->Enabled());
  EXPECT_EQ(Button("pbPreviousTrack")->CoolTip(), "Play the previous track");
  EXPECT_EQ(Button("pbNextTrack")->CoolTip(), "Play the next track");

  // With nothing in the recent list, loading makes exactly one engine call; there is no stop and
  // no station request.
  ASSERT_EQ(fake_engine::CallNames(), Names{"GetMenuInfo"});
  const fake_engine::Entry menuInfo = fake_engine::Log().front();
  // The call carries five arguments; this checks that argument 1 is the stored last refresh date
  // and argument 2 the stored maximum rate.
  ASSERT_EQ(menuInfo.arguments.size(), 5u);
  EXPECT_EQ(std::get<std::string>(menuInfo.arguments[1]), Main().Session().Store().LastMenuRefreshDate().toStdString());
  EXPECT_EQ(std::get<int32_t>(menuInfo.arguments[2]), Main().Session().Store().MaxBroadcastingRate());
  EXPECT_TRUE(Messages().isEmpty()) << Messages().join("|").toStdString();
}

TEST_F(PowerTest, InstallationIdentifierIsMadeOnceAndKept) {
  ASSERT_TRUE(LoadMainWindow());
  // Power off and on again, so GetMenuInfo is logged a second time with its argument 0, the
  // identifier.
  Click("pbPower");
  Click("pbPower");
  std::vector<std::string> ids;
  for (const fake_engine::Entry& entry : fake_engine::Log()) {
    if (entry.name == "GetMenuInfo") ids.push_back(std::get<std::string>(entry.arguments[0]));
  }
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(ids[0], ids[1]);
  // 38 characters is the 36-character 8-4-4-4-12 form plus the two braces.
  EXPECT_EQ(ids[0].size(), 38u);  // {8-4-4-4-12}
}

TEST_F(PowerTest, PowerOnTunesTheMostRecentStation) {
  OpenStore()->AppendToRecentList("Radio Lumen", 96);
  ASSERT_TRUE(LoadMainWindow());
  // The stop comes before the request, and the menu fetch before both.
  EXPECT_EQ(fake_engine::CallNames(), (Names{"GetMenuInfo", "StopStream", "RequestStationURL"}));
  EXPECT_EQ(RequestedStation(), "Radio Lumen@96");
  EXPECT_EQ(Label("lblMessage")->text(), "Radio Lumen");
  EXPECT_TRUE(Label("lblTuning")->isVisible());
  EXPECT_EQ(Label("lblStation")->text(), "Connecting...");
  // The stop before the request released the busy state; the power stays on.
  EXPECT_TRUE(Button("pbPower")->Checked());
  EXPECT_FALSE(Button("pbPower")->Locked());
  EXPECT_TRUE(Main().Session().CanExit());
}

TEST_F(PowerTest, LongStationNamesAreShortenedToSixtyFiveCharacters) {
  // 65 is the limit and stays whole; 66 and 70 are cut to 65 characters followed by "...", while
  // the session keeps the full name.
  for (int length : {65, 66, 70}) {
    const QString name = QString(length, 'n');
    OpenStore()->AppendToRecentList(name, 128);
    ASSERT_TRUE(LoadMainWindow());
    const QString shown = length > 65 ? QString(65, 'n') + "..." : name;
    EXPECT_EQ(Label("lblMessage")->text(), shown) << length;
    EXPECT_EQ(Main().Session().StationName(), name);
    // Each length needs a fresh window, so the loop waits until the old one is destroyed before
    // loading again.
    Main().close();
    ASSERT_TRUE(PumpUntil([this] { return !MainAlive(); }));
  }
}

TEST_F(PowerTest, StationFileIsUsedOnceAndABadOneCountsAsAbsent) {
  struct Case {
    const char* what;
    QByteArray content;
    std::string expected;
  };
  // Every malformed file falls back to "Recent One@128", the recent entry added below, and none
  // raises a message.
  const Case cases[] = {
      {"good file", "Night Owl FM\r\n64\r\n", "Night Owl FM@64"},
      {"empty second line", "Night Owl FM\n\n", "Recent One@128"},
      {"second line not a number", "Night Owl FM\nfast\n", "Recent One@128"},
      {"only one line", "Night Owl FM", "Recent One@128"},
      {"empty file", "", "Recent One@128"},
  };
  OpenStore()->AppendToRecentList("Recent One", 128);
  for (const Case& c : cases) {
    fake_engine::Clear();
    const QString path = WriteStationFile(c.content);
    // The path goes in as a quoted command-line argument, as a shell would pass a path with
    // spaces.
    ASSERT_TRUE(LoadMainWindow("\"" + path + "\"")) << c.what;
    EXPECT_EQ(RequestedStation(), c.expected) << c.what;
    EXPECT_TRUE(Messages().isEmpty()) << c.what;
    // The file is consumed: the next power-on takes the recent list.
    fake_engine::Clear();
    Click("pbPower");
    Click("pbPower");
    EXPECT_EQ(RequestedStation(), "Recent One@128") << c.what;
    Main().close();
    ASSERT_TRUE(PumpUntil([this] { return !MainAlive(); }));
  }
  // A file that cannot be read at all counts as absent too.
  fake_engine::Clear();
  // A path to a file that does not exist still yields a request, taken from the recent list.
  ASSERT_TRUE(LoadMainWindow(DataHome() + "/no such file"));
  EXPECT_FALSE(RequestedStation().empty());
}

TEST_F(PowerTest, SavedPositionPlacesTheWindow) {
  struct Case {
    QString saved;
    QPoint expected;  // pixels; twips / 15
  };
  ASSERT_TRUE(LoadMainWindow());
  // A position that is no pair of numbers counts as none: the middle of the screen.
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // The window's own size centred on the available area gives the position expected when nothing
  // usable was saved.
  QRect middle(QPoint(0, 0), Main().size());
  middle.moveCenter(area.center());
  const QPoint unsaved = middle.topLeft();
  // The last positions that show the whole window.
  const int right = area.right() + 1 - Main().width();
  const int bottom = area.bottom() + 1 - Main().height();
  auto twips = [](int left, int top) { return QString("%1:%2").arg(left * 15).arg(top * 15); };
  Main().close();
  ASSERT_TRUE(PumpUntil([this] { return !MainAlive(); }));
  // Saved values are twips and divide by 15 into pixels: "1500:3000" gives 100,200, and "100:-5"
  // expects a left of 100 / 15 = 6 by integer division.
  const Case cases[] = {
      {"-200:-150", {3420 / 15, 2220 / 15}},
      {"100:-5", {100 / 15, 2220 / 15}},
      {"1500:3000", {100, 200}},
      {"no colon here", unsaved},
      {"left:top", unsaved},
      // Saved on a larger screen: moved the least distance that shows it whole.
      {"30000:20000", {right, bottom}},
      {twips(right + 40, 10), {right, 10}},
      {twips(20, bottom + 1), {20, bottom}},
      {twips(right, bottom), {right, bottom}},
      {"-200:30000", {3420 / 15, bottom}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved.toStdString());
    OpenStore()->SetScreenPosition(c.saved);
    ASSERT_TRUE(LoadMainWindow());
    EXPECT_EQ(Main().pos(), c.expected) << "at " << Main().x() << "," << Main().y();
    EXPECT_TRUE(area.contains(Main().geometry()));
    EXPECT_TRUE(Messages().isEmpty());
    // Unload (without moving it) keeps the position it had, in twips.
    Main().hide();
    Main().close();
    ASSERT_TRUE(PumpUntil([this] { return !MainAlive(); }));
    EXPECT_EQ(OpenStore()->ScreenPosition().toStdString(), twips(c.expected.x(), c.expected.y()).toStdString());
  }
}

TEST_F(PowerTest, UnloadSavesThePositionAndPowersOff) {
  ASSERT_TRUE(LoadMainWindow());
  Main().move(30, 40);
  fake_engine::Clear();
  Main().close();
  ASSERT_TRUE(PumpUntil([this] { return !MainAlive(); }));
  // The window moved to 30,40 pixels is stored as 30 * 15 : 40 * 15 twips.
  EXPECT_EQ(OpenStore()->ScreenPosition(), "450:600");
  EXPECT_EQ(fake_engine::CallNames(), Names{"StopStream"});
  // After the unload's single StopStream, the fake engine reports no controls still live.
  EXPECT_EQ(fake_engine::LiveControls(), 0);
}

TEST_F(PowerTest, PowerOffStopsEverythingAndClearsTheLevels) {
  OpenStore()->AppendToRecentList("Radio Lumen", 96);
  ASSERT_TRUE(LoadMainWindow());
  fake_engine::Clear();
  Click("pbPower");
  EXPECT_EQ(fake_engine::CallNames(), Names{"StopStream"});
  EXPECT_FALSE(Button("pbPower")->Checked());
  EXPECT_FALSE(Button("pbPower")->Locked());
  EXPECT_TRUE(Main().Session().CanExit());
  EXPECT_TRUE(Main().Session().StationName().isEmpty());
  EXPECT_EQ(Label("lblMessage")->text(), "");
  // Power off disables every player control, including both ends of the volume scale, while
  // Options at 447 stays usable.
  for (const char* name : {"pbRecord", "pbVolUp", "pbMute", "pbVolDown", "pbNextTrack", "pbLive", "pbGoBack",
                           "pbPreviousTrack", "pbCapture", "pbStation", "pbVolLevel0", "pbVolLevel9"}) {
    EXPECT_FALSE(Button(name)->Enabled()) << name;
  }
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(Button(QString("pbVolLevel%1").arg(i))->Checked()) << i;
  EXPECT_TRUE(Button("pbOptions")->Enabled());
  // No override cursor is left behind once power is off.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(PowerTest, AnEngineFailureDuringPowerOnLeavesTheWindowUsable) {
  ASSERT_TRUE(LoadMainWindow());
  Click("pbPower");
  // The first click turned power off; the failure is armed only for the next GetMenuInfo, which
  // the following power-on makes.
  fake_engine::FailNextCall("GetMenuInfo");
  Click("pbPower");
  ASSERT_EQ(Messages().size(), 1);
  EXPECT_TRUE(Messages()[0].startsWith("An unexpected error occurred: ")) << Messages()[0].toStdString();
  EXPECT_FALSE(Button("pbPower")->Locked());
  EXPECT_TRUE(Main().Session().CanExit());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  // The checking notice went with the failure; the switch still works.
  for (QWidget* child : Main().findChildren<QWidget*>()) {
    EXPECT_FALSE(child->isWindow() && child->isVisible()) << child->metaObject()->className();
  }
  // A normal off and on afterwards reaches the first-start prompt again.
  Click("pbPower");
  Click("pbPower");
  EXPECT_EQ(Label("lblMessage")->text(), "Select a station to begin.");
}

TEST_F(PowerTest, AnUnregisteredEngineEndsTheLoadWithAWayToRegisterIt) {
  // The load's failure is only meaningful if unregistering succeeded.
  ASSERT_TRUE(fake_engine::Unregister());
  // The load reports failure and leaves exactly one message naming the engine's class and how to
  // register it.
  EXPECT_FALSE(LoadMainWindow());
  ASSERT_EQ(Messages().size(), 1);
  const QString text = Messages()[0];
  EXPECT_TRUE(text.startsWith("An unexpected error occurred while launching Tolvarine: ")) << text.toStdString();
  EXPECT_TRUE(text.contains("TolvarineStream.Application")) << text.toStdString();
  EXPECT_TRUE(text.contains("regsvr")) << text.toStdString();
}

TEST_F(PowerTest, CloseDuringAStopWaitsForTheStopToEnd) {
  OpenStore()->AppendToRecentList("Radio Lumen", 96);
  ASSERT_TRUE(LoadMainWindow());
  fake_engine::Clear();
  bool storeDuringStop = false;
  bool closedDuringStop = false;
  // The hook runs on each logged engine call but acts only on StopStream while the window exists.
  // It closes the window from inside the call, pumps events for 20 ms, and records whether the
  // window went away or lost its store meanwhile.
  fake_engine::SetCallHook([&](const fake_engine::Entry& call) {
    if (call.name != "StopStream" || !MainAlive()) return;
    Main().close();  // the window system's close, in the stop's wait
    Pump(20);
    closedDuringStop = !MainAlive() || !Main().isVisible();
    storeDuringStop = MainAlive() && Main().Session().HasStore();
  });
  Main().Session().ChooseStation("Station Two", 128);
  Main().mnuStation_MenuItemSelected();
  // During the stop the window stayed open and kept its store; the close took effect only after
  // the station change.
  EXPECT_FALSE(closedDuringStop);
  EXPECT_TRUE(storeDuringStop);
  // The station change ran to its end, then the close followed.
  ASSERT_TRUE(PumpUntil([this] { return !MainAlive(); }));
  const Names calls = fake_engine::CallNames();
  // At least three calls are expected: the change's stop and request, then the stop of the unload
  // that followed.
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[0], "StopStream");
  EXPECT_EQ(calls[1], "RequestStationURL");
  EXPECT_EQ(calls.back(), "StopStream");  // the unload's power-off
}

}  // namespace
}  // namespace player
