// The popup menu controller on plain frameless windows: the keep-on-screen
// rules, its settings, what it refuses, and a real chain of three menus that
// closes as one.
#include "player/menus/class_menu.h"

#include "player/window_helpers.h"
#include "tests/player/test_app.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <QDeadlineTimer>

#include <functional>
#include <memory>

namespace player {
namespace {

// The number every menu error is expected to carry, written as the signed 32-bit value that
// error.number() returns.
constexpr std::int32_t kMenuError = static_cast<std::int32_t>(0x800403E9u);

// A menu form as the menus are: a frameless tool window of a fixed size.
std::unique_ptr<QWidget> MakeForm(QSize size, QWidget* owner = nullptr) {
  // The owner becomes the form's Qt parent, which is how MenuChainTest makes each child menu
  // belong to the form above it.
  auto form = std::make_unique<QWidget>(owner, Qt::Tool | Qt::FramelessWindowHint);
  form->resize(size);
  return form;
}

// Lets the window system's activation changes arrive.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 3000) {
  // Polls every 5 ms, letting events run in between, until the condition holds. It returns false
  // once the deadline passes.
  QDeadlineTimer deadline(timeoutMs);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QTest::qWait(5);
  }
  return true;
}

class ClassMenuTest : public ::testing::Test {
 protected:
  void SetUp() override { TestApp(); }
};

TEST_F(ClassMenuTest, KeepsTheMenuOnTheScreen) {
  const QRect screen(0, 0, 1024, 768);
  struct Case {
    const char* what;
    qint16 x, y;
    QSize size;
    QPoint expected;
  };
  const Case cases[] = {
      {"fits", 100, 100, {200, 100}, {100, 100}},
      {"passes the right edge: opens to the left of the point", 924, 100, {200, 100}, {724, 100}},
      {"passes the bottom: 40 pixels above the edge", 100, 700, {200, 100}, {100, 768 - 100 - 40}},
      {"taller than the screen: at the top", 100, 50, {200, 800}, {100, 0}},
      {"left of the screen", -30, 10, {200, 100}, {0, 10}},
      {"exactly at the right edge stays", 824, 0, {200, 100}, {824, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(classMenu::KeepOnScreen(c.x, c.y, c.size, screen), c.expected) << c.what;
  }
  // A second screen to the right: the rules hold against that screen.
  EXPECT_EQ(classMenu::KeepOnScreen(1900, 100, {200, 100}, QRect(1024, 0, 1024, 768)), QPoint(1700, 100));
  EXPECT_EQ(classMenu::KeepOnScreen(1000, 100, {200, 100}, QRect(1024, 0, 1024, 768)), QPoint(1024, 100));
}

TEST_F(ClassMenuTest, ScreenArithmeticBeyondSixteenBitsIsTheMenuError) {
  classMenu menu;
  auto form = MakeForm({300, 100});
  menu.Init(*form);
  menu.SetSilent(true);
  try {
    // Positions are 16-bit here, and 32700 + 300 = 33000 is past 32767. Silent mode is set, so
    // only the arithmetic can raise the error.
    menu.Show(32700, 10);
    FAIL() << "no error";
  } catch (const ProgramError& error) {
    EXPECT_EQ(error.number(), kMenuError);
    EXPECT_STREQ(error.what(), "An unexpected error occurred with the menu: Overflow");
  }
}

TEST_F(ClassMenuTest, SettingsKeepTheirRules) {
  classMenu menu;
  EXPECT_EQ(menu.TimeOut(), 0);
  EXPECT_EQ(menu.MoveValue(), 10);
  EXPECT_EQ(menu.Delay(), 5);
  EXPECT_EQ(menu.Direction(), 4);
  EXPECT_EQ(menu.Animation(), 2);
  EXPECT_FALSE(menu.Silent());
  struct TimeOutCase {
    qint16 written, read;
  };
  // The cases are applied in order. A write of 0 or 50 and up sticks. Writes of 30, 49 and -5
  // leave the earlier value: 50, then 0, then 1000.
  for (const TimeOutCase& c : {TimeOutCase{50, 50}, {30, 50}, {0, 0}, {49, 0}, {1000, 1000}, {-5, 1000}}) {
    menu.SetTimeOut(c.written);
    EXPECT_EQ(menu.TimeOut(), c.read) << "written " << c.written;
  }
  // A move value of 0 is refused and 10 is kept, while 3 is taken.
  menu.SetMoveValue(0);
  EXPECT_EQ(menu.MoveValue(), 10);
  menu.SetMoveValue(3);
  EXPECT_EQ(menu.MoveValue(), 3);
}

TEST_F(ClassMenuTest, AnUnboundControllerDoesNothing) {
  classMenu menu;
  QSignalSpy shown(&menu, &classMenu::Shown);
  QSignalSpy hidden(&menu, &classMenu::Hidden);
  menu.Show(10, 10);
  menu.Hide();
  menu.HideAll();
  EXPECT_EQ(shown.count(), 0);
  EXPECT_EQ(hidden.count(), 0);
  EXPECT_FALSE(menu.Visible());
  EXPECT_EQ(menu.FormHwnd(), nullptr);

  // A child that was never bound is not added.
  classMenu parent;
  auto form = MakeForm({100, 100});
  parent.Init(*form);
  // AddSubMenu reports 0 for a child without a form, and the parent's count stays at 0.
  EXPECT_EQ(parent.AddSubMenu(&menu), 0);
  EXPECT_EQ(parent.SubMenuCount(), 0);
}

TEST_F(ClassMenuTest, BindingMarksTheFormAndTheHelperAndEndingUnmarksThem) {
  auto form = MakeForm({100, 100});
  QPointer<QWidget> helper;
  {
    classMenu menu;
    menu.Init(*form);
    // The second Init on the same form changes nothing. Binding creates a helper window, marks
    // both it and the form as menu windows, puts the form on top, and stores the controller in a
    // form property.
    menu.Init(*form);  // already bound: nothing more
    helper = menu.HelperHwnd();
    ASSERT_TRUE(helper);
    EXPECT_TRUE(classMenu::IsMenuWindow(form.get()));
    EXPECT_TRUE(classMenu::IsMenuWindow(helper));
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(form->property(classMenu::kControllerProperty).value<QObject*>(), &menu);
  }
  // Destroying the controller undoes every mark and the stay-on-top flag, and deletes the helper,
  // which the QPointer sees as null.
  EXPECT_FALSE(classMenu::IsMenuWindow(form.get()));
  EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(helper.isNull());
}

TEST_F(ClassMenuTest, AFormDeletedBeforeItsControllerIsForgotten) {
  auto menu = std::make_unique<classMenu>();
  auto form = MakeForm({100, 100});
  menu->Init(*form);
  menu->SetSilent(true);
  menu->Show(10, 10);
  // The form is destroyed while shown. The later Hide and the controller's destruction must not
  // touch it; getting past them is the whole check.
  form.reset();
  menu->Hide();
  menu.reset();
  SUCCEED();
}

TEST_F(ClassMenuTest, HideRaisesHiddenEvenWhenAlreadyHidden) {
  classMenu menu;
  auto form = MakeForm({100, 100});
  menu.Init(*form);
  QSignalSpy hidden(&menu, &classMenu::Hidden);
  menu.Hide();
  menu.Hide();
  // Hidden is raised on every Hide, even for a form that was never shown.
  EXPECT_EQ(hidden.count(), 2);
}

TEST_F(ClassMenuTest, EveryAnimationEndsWithTheMenuInPlace) {
  struct Case {
    qint32 animation, direction;
  };
  // The cases cover each animation, every direction from 1 to 4 for the slide, and an unlisted
  // direction 9. With no delay, Show returns only after the animation: the form is in place,
  // unmasked, and the helper is hidden.
  for (const Case c : {Case{0, 4}, {1, 4}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 9}}) {
    classMenu menu;
    auto form = MakeForm({120, 90});
    menu.Init(*form);
    menu.SetSilent(true);
    menu.SetAnimation(c.animation);
    menu.SetDirection(c.direction);
    menu.SetDelay(0);
    menu.SetMoveValue(25);
    QSignalSpy shown(&menu, &classMenu::Shown);
    menu.Show(200, 150);
    EXPECT_EQ(shown.count(), 1) << c.animation << "/" << c.direction;
    EXPECT_TRUE(menu.Visible());
    EXPECT_EQ(form->pos(), QPoint(200, 150)) << c.animation << "/" << c.direction;
    EXPECT_TRUE(form->mask().isEmpty()) << "the whole menu shows at the end";
    EXPECT_FALSE(menu.HelperHwnd()->isVisible());
  }
}

TEST_F(ClassMenuTest, ASlideStopsWhenTheMenuIsHiddenMeanwhile) {
  classMenu menu;
  auto form = MakeForm({120, 400});
  menu.Init(*form);
  menu.SetSilent(true);
  menu.SetAnimation(classMenu::kAnimationSlide);
  menu.SetMoveValue(1);
  menu.SetDelay(1);
  menu.SetTimeOut(1000);
  QSignalSpy shown(&menu, &classMenu::Shown);
  // A 400-pixel form sliding 1 pixel per 1 ms step is still moving after 20 ms. The single shot
  // runs inside Show's animation and hides the form, so the slide stops and no Shown follows.
  QTimer::singleShot(20, form.get(), [&] { form->hide(); });
  menu.Show(10, 10);
  EXPECT_EQ(shown.count(), 0);
  EXPECT_FALSE(form->isVisible());
}

TEST_F(ClassMenuTest, ThePopupSoundNeverFails) {
  classMenu menu;
  auto form = MakeForm({100, 100});
  menu.Init(*form);
  // Silent stays off, so the popup sound is attempted; Show must still leave the menu visible.
  menu.SetAnimation(classMenu::kAnimationNone);
  menu.Show(10, 10);
  EXPECT_TRUE(menu.Visible());
}

// Three menus as the player chains them: each child owned by its parent's
// form, each controller the child of the one above, plus a window of the
// program that is no menu.
class MenuChainTest : public ClassMenuTest {
 protected:
  void SetUp() override {
    // other_ is a program window that is no menu, used to take activation away from the chain.
    ClassMenuTest::SetUp();
    other_ = std::make_unique<QWidget>();
    other_->setGeometry(600, 400, 150, 100);
    other_->show();
    category_ = MakeForm({150, 200});
    subCategory_ = MakeForm({170, 150}, category_.get());
    station_ = MakeForm({200, 300}, subCategory_.get());
    mnuCategory_.Init(*category_);
    // Passing the parent controller to Init registers the child as that parent's sub-menu 0.
    mnuSubCategory_.Init(*subCategory_, &mnuCategory_);
    mnuStation_.Init(*station_, &mnuSubCategory_);
    for (classMenu* menu : {&mnuCategory_, &mnuSubCategory_, &mnuStation_}) {
      menu->SetAnimation(classMenu::kAnimationNone);
      menu->SetSilent(true);
    }
  }
  void TearDown() override {
    // Each controller is unbound before the fixture's members are destroyed.
    for (classMenu* menu : {&mnuCategory_, &mnuSubCategory_, &mnuStation_}) menu->DeInit();
  }

  // Opens the three menus; the station menu is the active window at the end.
  void OpenChain() {
    mnuCategory_.Show(20, 20);
    // Sub-menu 0 opens at the parent's top-left corner plus the offset. The sub-category goes to
    // (20 + 147, 20 + 10) = (167, 30), and the station menu to (334, 40).
    mnuCategory_.ShowSubMenu(0, 147, 10);
    mnuSubCategory_.ShowSubMenu(0, 167, 10);
    ASSERT_TRUE(WaitFor([&] { return station_->isActiveWindow(); }));
  }
  bool AllHidden() const {
    return !category_->isVisible() && !subCategory_->isVisible() && !station_->isVisible();
  }
  bool AllVisible() const { return category_->isVisible() && subCategory_->isVisible() && station_->isVisible(); }

  // Members are destroyed in reverse order: the controllers first, then the station, sub-category
  // and category forms. Each child form goes before its owner, so a form is never deleted through
  // both its owner and its unique_ptr.
  std::unique_ptr<QWidget> other_;
  std::unique_ptr<QWidget> category_;
  std::unique_ptr<QWidget> subCategory_;
  std::unique_ptr<QWidget> station_;
  classMenu mnuCategory_;
  classMenu mnuSubCategory_;
  classMenu mnuStation_;
};

TEST_F(MenuChainTest, ChildrenRegisterWithTheirParents) {
  EXPECT_EQ(mnuCategory_.SubMenuCount(), 1);
  EXPECT_EQ(mnuCategory_.SubMenu(0), &mnuSubCategory_);
  EXPECT_EQ(mnuSubCategory_.SubMenu(0), &mnuStation_);
  EXPECT_EQ(mnuStation_.SubMenuCount(), 0);
}

TEST_F(MenuChainTest, ASubMenuOpensAtTheParentsCornerPlusTheOffset) {
  QSignalSpy shownSubMenu(&mnuCategory_, &classMenu::ShownSubMenu);
  mnuCategory_.Show(20, 20);
  mnuCategory_.ShowSubMenu(0, 147, 10);
  EXPECT_EQ(subCategory_->pos(), QPoint(167, 30));
  ASSERT_EQ(shownSubMenu.count(), 1);
  EXPECT_EQ(shownSubMenu[0][0].value<qint16>(), 0);
  EXPECT_EQ(shownSubMenu[0][1].value<QWidget*>(), subCategory_.get());
  // An index equal to the child count, or a child of the last menu, shows nothing.
  mnuCategory_.ShowSubMenu(1, 0, 0);
  mnuStation_.ShowSubMenu(0, 0, 0);
  EXPECT_EQ(shownSubMenu.count(), 1);
  EXPECT_FALSE(station_->isVisible());
}

TEST_F(MenuChainTest, ActivatingAWindowThatIsNoMenuClosesAllAndRaisesAllClosedOnce) {
  OpenChain();
  QSignalSpy categoryClosed(&mnuCategory_, &classMenu::AllClosed);
  QSignalSpy subCategoryClosed(&mnuSubCategory_, &classMenu::AllClosed);
  QSignalSpy stationClosed(&mnuStation_, &classMenu::AllClosed);
  other_->activateWindow();
  ASSERT_TRUE(WaitFor([&] { return AllHidden(); }));
  QTest::qWait(50);
  // The menu that lost the activation was the visible one that closed the chain.
  EXPECT_EQ(stationClosed.count(), 1);
  EXPECT_EQ(subCategoryClosed.count(), 0);
  EXPECT_EQ(categoryClosed.count(), 0);
}

TEST_F(MenuChainTest, ActivationMovingBetweenTheMenusClosesNothing) {
  OpenChain();
  QSignalSpy closed(&mnuStation_, &classMenu::AllClosed);
  category_->activateWindow();
  ASSERT_TRUE(WaitFor([&] { return category_->isActiveWindow(); }));
  subCategory_->activateWindow();
  ASSERT_TRUE(WaitFor([&] { return subCategory_->isActiveWindow(); }));
  QTest::qWait(50);
  // Activation passing from one menu of the chain to another is not a loss, so every menu stays
  // open.
  EXPECT_TRUE(AllVisible());
  EXPECT_EQ(closed.count(), 0);
}

TEST_F(MenuChainTest, HidingTheActiveSubMenuLeavesTheMenusAboveOpen) {
  OpenChain();
  QSignalSpy closed(&mnuStation_, &classMenu::AllClosed);
  mnuStation_.Hide();
  QTest::qWait(100);
  EXPECT_FALSE(station_->isVisible());
  EXPECT_TRUE(category_->isVisible());
  EXPECT_TRUE(subCategory_->isVisible());
  // Hiding the innermost menu hands activation to the sub-category and raises no AllClosed.
  EXPECT_TRUE(subCategory_->isActiveWindow());
  EXPECT_EQ(closed.count(), 0);
}

TEST_F(MenuChainTest, AChoiceHidesEveryMenuBeforeItIsRaised) {
  OpenChain();
  bool hiddenWhenRaised = false;
  int raised = 0;
  QObject::connect(&mnuStation_, &classMenu::MenuItemSelected, [&] {
    ++raised;
    hiddenWhenRaised = AllHidden();
  });
  mnuStation_.SelectItem();
  // Hidden at once; raised once the chooser's call has returned.
  EXPECT_TRUE(AllHidden());
  EXPECT_EQ(raised, 0);
  ASSERT_TRUE(WaitFor([&] { return raised == 1; }));
  EXPECT_TRUE(hiddenWhenRaised);
  // Choosing from the middle of the chain closes it as well.
  OpenChain();
  // HideAll from the middle menu also closes the category menu above it.
  mnuSubCategory_.HideAll();
  EXPECT_TRUE(AllHidden());
}

TEST_F(MenuChainTest, TheAutoHideClosesTheChainAfterItsTime) {
  mnuCategory_.SetTimeOut(1000);
  QSignalSpy closed(&mnuCategory_, &classMenu::AllClosed);
  OpenChain();
  // With a 1000 ms time-out the chain is still open at 700 ms and closes within the next 2000 ms,
  // without AllClosed.
  QTest::qWait(700);
  EXPECT_TRUE(AllVisible());
  ASSERT_TRUE(WaitFor([&] { return AllHidden(); }, 2000));
  EXPECT_EQ(closed.count(), 0) << "the timer's close raises no event";

  // Hidden earlier, the menu's timer stops: shown again by hand, it stays.
  OpenChain();
  QTest::qWait(300);
  mnuCategory_.Hide();
  category_->show();
  // After Hide at 300 ms the category's timer has stopped, so the form shown by hand is still
  // visible 1200 ms later, well past the time-out.
  QTest::qWait(1200);
  EXPECT_TRUE(category_->isVisible());
}

TEST_F(MenuChainTest, AControllerOfAnEndedChainIsGoneSafely) {
  OpenChain();
  // The player ends its controllers from inside the close they raise.
  auto* mnuExtra = new classMenu();
  auto extraForm = MakeForm({80, 80});
  mnuExtra->Init(*extraForm, &mnuStation_);
  // The extra controller is a child of the station menu. It unbinds and schedules its own deletion
  // from inside AllClosed, and the chain must still end fully hidden once the QPointer reports it
  // deleted.
  QObject::connect(&mnuStation_, &classMenu::AllClosed, mnuExtra, [mnuExtra] {
    mnuExtra->DeInit();
    mnuExtra->deleteLater();
  });
  QPointer<classMenu> watched = mnuExtra;
  other_->activateWindow();
  ASSERT_TRUE(WaitFor([&] { return watched.isNull(); }));
  EXPECT_TRUE(AllHidden());
}

}  // namespace
}  // namespace player
