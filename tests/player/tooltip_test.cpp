/*
 * Tests Tooltip, which keeps its settings until Create makes a TipWindow for a tool widget and
 * from then on passes each write to that window. The cases check which settings reach a new or a
 * live window, that Create replaces rather than adds a window, and the show and hide timing on
 * real mouse events. Every test shares the one QApplication made by TestApp.
 */
#include "player/controls/tip_window.h"
#include "player/controls/tooltip.h"

#include "tests/player/test_app.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEnterEvent>
#include <QTest>
#include <QWidget>

#include <functional>

using namespace player;

namespace {

// Counts top-level widgets that are TipWindows, so a test can compare counts before and after
// without assuming that none existed.
int TipWindowCount() {
  int count = 0;
  for (QWidget* window : QApplication::topLevelWidgets()) count += qobject_cast<TipWindow*>(window) != nullptr;
  return count;
}

// Polls the condition every 5 ms while events are processed, and returns false after about ten
// seconds.
bool WaitFor(const std::function<bool()>& condition) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > 10000) return false;
    QTest::qWait(5);
  }
  return true;
}

class TooltipTest : public ::testing::Test {
 protected:
  // The application must exist before any widget is built, including the fixture's tool_ member.
  static void SetUpTestSuite() { TestApp(); }
  void SetUp() override { tool_.resize(40, 20); }
  QWidget tool_;
};

TEST_F(TooltipTest, SettingsWrittenBeforeCreateReachTheNewWindow) {
  Tooltip tip;
  EXPECT_EQ(tip.window(), nullptr);
  tip.SetTipText("Turn Tolvarine On and Off");
  tip.SetTitle("Power");  // with no icon it waits for Create
  tip.SetStyle(1);
  tip.SetCentered(true);
  tip.SetDelayTime(250);
  tip.Create(&tool_);
  const TipWindow* window = tip.window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->tool(), &tool_);
  EXPECT_EQ(window->text(), "Turn Tolvarine On and Off");
  EXPECT_EQ(window->title(), "Power");
  EXPECT_EQ(window->icon(), 0);
  EXPECT_TRUE(window->balloon());
  EXPECT_TRUE(window->centered());
  // Only the initial delay was set; the test expects 5000 for AutoPop and 0 for Reshow.
  EXPECT_EQ(window->delayTime(TipWindow::Delay::Initial), 250);
  EXPECT_EQ(window->delayTime(TipWindow::Delay::AutoPop), 5000);
  EXPECT_EQ(window->delayTime(TipWindow::Delay::Reshow), 0);
  // Colour 0 leaves the system's colours.
  EXPECT_FALSE(window->textColor().isValid());
  EXPECT_FALSE(window->backColor().isValid());
}

TEST_F(TooltipTest, WritesToALiveWindowFollowTheTitleAndColourRules) {
  Tooltip tip;
  tip.Create(&tool_);
  const TipWindow* window = tip.window();

  tip.SetTitle("Mute");  // no icon yet: not sent
  EXPECT_EQ(window->title(), "");
  tip.SetIcon(0);  // icon 0: nothing sent
  EXPECT_EQ(window->title(), "");
  tip.SetIcon(2);
  EXPECT_EQ(window->title(), "Mute");
  EXPECT_EQ(window->icon(), 2);

  tip.SetForeColor(0);  // 0 on a live window is black
  EXPECT_EQ(window->textColor(), QColor(0, 0, 0));
  tip.SetBackColor(0x00C0FFEE);  // 0x00BBGGRR
  EXPECT_EQ(window->backColor(), QColor(0xEE, 0xFF, 0xC0));
  tip.SetTipText("Mute the volume");
  EXPECT_EQ(window->text(), "Mute the volume");
}

TEST_F(TooltipTest, CreateReplacesAndDestroyEndsTheWindow) {
  const int before = TipWindowCount();
  Tooltip tip;
  tip.Create(&tool_);
  // A second Create on the same Tooltip must replace the first window, so the count rises by one,
  // not two.
  tip.Create(&tool_);
  EXPECT_EQ(TipWindowCount(), before + 1);

  tip.Destroy();
  EXPECT_EQ(tip.window(), nullptr);
  EXPECT_EQ(TipWindowCount(), before);
  // Writes now only store, until the next Create uses them.
  tip.SetTipText("Exit Tolvarine");
  tip.SetIcon(1);
  tip.SetTitle("Exit");
  EXPECT_EQ(TipWindowCount(), before);
  tip.Create(&tool_);
  EXPECT_EQ(tip.window()->text(), "Exit Tolvarine");
  EXPECT_EQ(tip.window()->title(), "Exit");
}

TEST_F(TooltipTest, TipPopsUpWhenTheMouseRestsAndGoesAfterItsTime) {
  QWidget host;
  host.resize(100, 60);
  QWidget* tool = new QWidget(&host);
  tool->setGeometry(10, 10, 40, 20);
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  Tooltip tip;
  tip.SetTipText("Choose a station to play");
  tip.SetDelayTime(20);
  tip.SetVisibleTime(100);
  tip.Create(tool);
  TipWindow* window = tip.window();

  // The enter event carries local, window and global positions; the global one is mapped from the
  // tool so that the tip can be placed near the pointer.
  QEnterEvent enter(QPointF(5, 5), QPointF(15, 15), tool->mapToGlobal(QPointF(5, 5)));
  QApplication::sendEvent(tool, &enter);
  ASSERT_TRUE(WaitFor([&] { return window->isVisible(); }));
  EXPECT_GT(window->width(), 0);
  // With a visible time of 100 ms the tip hides by itself, with no leave event.
  ASSERT_TRUE(WaitFor([&] { return !window->isVisible(); }));

  // Leaving and coming back shows it again; a press hides it at once.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(tool, &leave);
  QApplication::sendEvent(tool, &enter);
  ASSERT_TRUE(WaitFor([&] { return window->isVisible(); }));
  // No wait follows: the press must hide the tip before mousePress returns.
  QTest::mousePress(tool, Qt::LeftButton);
  EXPECT_FALSE(window->isVisible());
}

}  // namespace
