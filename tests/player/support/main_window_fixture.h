// The main window under test: one QApplication (offscreen unless the test
// sets another platform), the Qt host loop, a fresh per-test data folder
// ($XDG_DATA_HOME, so a new database and a new classes registry), the
// recording fake engine (or the real one) registered there, message boxes
// answered by a script that keeps their texts, and frmMain loaded.
//
//   class MyTest : public MainWindowFixture {};
//   TEST_F(MyTest, Something) {
//     LoadMainWindow();                         // Form_Load with no station file
//     EXPECT_EQ(Label("lblMessage")->text(), "Select a station to begin.");
//     Click("pbStation");
//     fake_engine::Raise(tolvarine_stream::kOnNewMedia, {"Artist", "Title"});
//   }
#pragma once

#include "player/main_window/frmMain.h"
#include "tests/player/support/fake_engine/fake_engine.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class classOptions;

namespace player {

class ImageButton;

// Reaches the main window's private state and handlers for tests.
class frmMainTestAccess {
 public:
  explicit frmMainTestAccess(frmMain& form) : f(form) {}
  bool& AwaitingPlay() { return f.AwaitingPlay; }
  QString& LiveArtist() { return f.LiveArtist; }
  QString& LiveTrack() { return f.LiveTrack; }
  QString& ShownWebPage() { return f.ShownWebPage; }
  QString& ShownStation() { return f.ShownStation; }
  qint32& RelayPort() { return f.RelayPort; }
  bool& ConnectionDropped() { return f.ConnectionDropped; }
  bool& StationOffline() { return f.StationOffline; }
  qint16& ScrollPosition() { return f.ScrollPosition; }
  QTimer& tmrDelayedNextTrack() { return f.tmrDelayedNextTrack; }
  QTimer& tmrStationScroll() { return f.tmrStationScroll; }
  QString RelayURL() const { return f.RelayURL(); }
  // Runs a handler as the toolkit would (failures shown, busy state released).
  void Run(const std::function<void(frmMain&)>& handler) {
    f.RunEntryPoint([&] { handler(f); });
  }
  void pbPreviousTrack_Click() { Run([](frmMain& m) { m.pbPreviousTrack_Click(); }); }
  void pbNextTrack_Click() { Run([](frmMain& m) { m.pbNextTrack_Click(); }); }
  void pbLive_Click() { Run([](frmMain& m) { m.pbLive_Click(); }); }
  void wmp1_PlayStateChange(int state) { Run([state](frmMain& m) { m.wmp1_PlayStateChange(state); }); }
  void wmp1_Error() { Run([](frmMain& m) { m.wmp1_Error(); }); }

 private:
  frmMain& f;
};

class MainWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Registers the real engine library of the build instead of the fake.
  void UseRealEngine();

  // A store object on the test's database (folder made, defaults written),
  // to prepare settings and lists before the window loads.
  std::unique_ptr<classOptions> OpenStore();

  // Creates frmMain and runs Form_Load with the given command line. False
  // when the load failed (its message is in Messages()).
  bool LoadMainWindow(const QString& commandLine = QString());
  frmMain& Main() { return *main_; }
  frmMainTestAccess Access() { return frmMainTestAccess(*main_); }
  bool MainAlive() const { return !main_.isNull(); }

  // Controls by name ("pbPower", "lblMessage", "pbVolLevel3", ...).
  ImageButton* Button(const QString& name) const;
  QLabel* Label(const QString& name) const;
  // Clicks a button as the user does: a toggle flips first, then Click. A
  // window the click opened and left open this long is a failure, and closed.
  static constexpr int kClickWindowsMs = 8000;
  void Click(const QString& name);

  // Lets the event loop run for a while, or until the condition holds.
  static void Pump(int milliseconds = 0);
  static bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = 10000);

  // The message boxes shown so far (text only), and the answer the next
  // ones get (OK by default; see MessageAnswer).
  QStringList Messages() const { return *messages_; }
  void ClearMessages() { messages_->clear(); }
  void SetMessageAnswer(int answer) { *answer_ = answer; }

  // The per-test data folder ($XDG_DATA_HOME).
  QString DataHome() const { return dataHome_->path(); }

 private:
  std::unique_ptr<QTemporaryDir> dataHome_;
  QByteArray ownDataHome_;
  QPointer<frmMain> main_;
  std::shared_ptr<QStringList> messages_ = std::make_shared<QStringList>();
  std::shared_ptr<int> answer_ = std::make_shared<int>(1);
};

}  // namespace player
