// The notification-area icon: its flashing, its menu's Exit offered only
// while the main window may close (and an Exit asked for meanwhile carried
// out afterwards), Show and a double click bringing a hidden window back, Exit
// restoring a minimised window before it closes, and the icon going with the
// main window.
#include "player/tray/frmSysTray.h"

#include "store/options/class_options.h"
#include "tests/player/support/main_window_fixture.h"

#include <QAction>
#include <QMenu>

namespace player {

class frmSysTrayTestAccess {
 public:
  explicit frmSysTrayTestAccess(frmSysTray& tray) : t(tray) {}
  void Tick() { t.tmrIconFlash_Timer(); }
  const QTimer& Timer() const { return t.tmrIconFlash; }
  void Activate(QSystemTrayIcon::ActivationReason reason) { emit t.m_trayIcon.activated(reason); }

 private:
  frmSysTray& t;
};

namespace {

using Icon = frmSysTray::TrayIcon;

QAction* MenuItem(frmSysTray& tray, const QString& text) {
  for (QAction* action : tray.PopupMenu().actions()) {
    if (action->text() == text) return action;
  }
  return nullptr;
}

class TrayIconTest : public MainWindowFixture {};

TEST_F(TrayIconTest, FlashesBetweenTwoPicturesAndKeepsItsStepAcrossRestarts) {
  frmSysTray tray;
  frmSysTrayTestAccess access(tray);
  EXPECT_EQ(tray.CurrentIcon(), Icon::NoFlash);
  EXPECT_FALSE(access.Timer().isActive());

  tray.SetFlashIcon(true);
  EXPECT_EQ(tray.CurrentIcon(), Icon::Flash2);
  EXPECT_TRUE(access.Timer().isActive());
  EXPECT_EQ(access.Timer().interval(), 1500);
  std::vector<Icon> shown;
  for (int tick = 0; tick < 3; ++tick) {
    access.Tick();
    shown.push_back(tray.CurrentIcon());
  }
  EXPECT_EQ(shown, (std::vector<Icon>{Icon::Flash2, Icon::Flash1, Icon::Flash2}));

  tray.SetFlashIcon(false);
  EXPECT_EQ(tray.CurrentIcon(), Icon::NoFlash);
  EXPECT_FALSE(access.Timer().isActive());

  // The step stood after a flash2 tick, so the next tick shows flash1.
  tray.SetFlashIcon(true);
  EXPECT_EQ(tray.CurrentIcon(), Icon::Flash2);
  access.Tick();
  EXPECT_EQ(tray.CurrentIcon(), Icon::Flash1);
}

TEST_F(TrayIconTest, MenuOffersShowAlwaysAndExitOnlyWhileTheWindowMayClose) {
  ASSERT_TRUE(LoadMainWindow());
  frmSysTray& tray = *Main().SysTray;
  QAction* show = MenuItem(tray, "&Show Tolvarine");
  QAction* exit = MenuItem(tray, "&Exit");
  ASSERT_TRUE(show && exit);
  const QList<QAction*> items = tray.PopupMenu().actions();
  ASSERT_EQ(items.size(), 3);
  EXPECT_TRUE(items[1]->isSeparator());
  EXPECT_TRUE(exit->isEnabled());
  EXPECT_EQ(tray.CurrentIcon(), Icon::NoFlash);

  // Power off: Exit is greyed while the stop runs, and an Exit chosen then
  // (the menu was open before the stop began) waits for the stop to end.
  bool exitEnabledDuringStop = true, showEnabledDuringStop = false, aliveAfterExitDuringStop = false;
  fake_engine::SetCallHook([&](const fake_engine::Entry& call) {
    if (call.name != "StopStream" || !MainAlive()) return;
    exitEnabledDuringStop = exit->isEnabled();
    showEnabledDuringStop = show->isEnabled();
    tray.menuClose_Click();
    PumpUntil([] { return false; }, 50);
    aliveAfterExitDuringStop = MainAlive();
  });
  Click("pbPower");
  fake_engine::SetCallHook(nullptr);
  EXPECT_FALSE(exitEnabledDuringStop);
  EXPECT_TRUE(showEnabledDuringStop);
  EXPECT_TRUE(aliveAfterExitDuringStop);
  EXPECT_TRUE(PumpUntil([this] { return !MainAlive(); }));
  EXPECT_TRUE(Messages().isEmpty()) << Messages().join("|").toStdString();
}

TEST_F(TrayIconTest, ShowAndADoubleClickBringAHiddenWindowBack) {
  ASSERT_TRUE(LoadMainWindow());
  frmSysTray& tray = *Main().SysTray;
  frmSysTrayTestAccess access(tray);
  struct Case {
    const char* what;
    std::function<void()> act;
    bool shows;
  };
  const Case cases[] = {
      {"Show", [&] { tray.menuShow_Click(); }, true},
      {"double click", [&] { access.Activate(QSystemTrayIcon::DoubleClick); }, true},
      {"single click", [&] { access.Activate(QSystemTrayIcon::Trigger); }, false},
      {"middle click", [&] { access.Activate(QSystemTrayIcon::MiddleClick); }, false},
  };
  for (const Case& c : cases) {
    Main().showMinimized();
    Main().hide();
    c.act();
    EXPECT_EQ(Main().isVisible(), c.shows) << c.what;
    if (c.shows) {
      EXPECT_FALSE(Main().isMinimized()) << c.what;
    }
  }
}

TEST_F(TrayIconTest, ExitRestoresAMinimisedWindowBeforeItClosesAndTheIconGoesWithIt) {
  ASSERT_TRUE(LoadMainWindow());
  QPointer<frmSysTray> tray = Main().SysTray;
  EXPECT_TRUE(tray->IconShown());
  bool iconShownAfterUnload = true;
  QObject::connect(&Main(), &frmMain::Unloading, tray, [&] { iconShownAfterUnload = tray->IconShown(); });
  Main().move(40, 30);
  Main().showMinimized();
  tray->menuClose_Click();
  ASSERT_TRUE(PumpUntil([this] { return !MainAlive(); }));
  EXPECT_FALSE(iconShownAfterUnload);
  // The window closed from its normal state, so it kept its position.
  classOptions options;
  EXPECT_EQ(options.ScreenPosition(), "600:450");
}

}  // namespace
}  // namespace player
