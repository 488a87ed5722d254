/*
 * Drives an ImageButton with real mouse events sent to a shown host window, and after each event
 * checks its ButtonState, the picture it shows, Checked and the number of Click signals. Each Case
 * builds its own ButtonHost from its style, pictures and flags, then plays its Steps in order. The
 * host records Checked inside every Click, so tests can see whether a toggle flipped before the
 * signal. Other tests cover writes by code, which raise PropertyChanged but no Click, the cursor
 * while locked, saving and loading the ten properties with their defaults and tooltip, and a
 * tooltip rebuilt after a Click handler changes it.
 */
#include "player/controls/image_button.h"
#include "player/controls/tip_window.h"
#include "player/controls/tooltip.h"
#include "player/skin_picture.h"

#include "tests/player/test_app.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>

#include <memory>
#include <vector>

using namespace player;

namespace {

// Pictures of 20 x 20 pixels: a 12 x 12 square of one colour on the key colour.
QImage Picture(const QColor& colour) {
  // The key colour is filled first, so a 4-pixel border stays around the 12 x 12 square. With the
  // button at (50, 50), kTransparentCorner (51, 51) lands at local (1, 1) in that border, and
  // kInside (60, 60) lands at (10, 10) inside the square.
  QImage picture(20, 20, QImage::Format_RGB32);
  picture.fill(QColor(255, 0, 0));
  QPainter(&picture).fillRect(QRect(4, 4, 12, 12), colour);
  return picture;
}

// Each picture is built once on first use and returned by reference. Shown compares the button's
// current picture against these same four images, and the distinct colours keep the comparisons
// apart.
const QImage& Up() { static const QImage p = Picture(Qt::blue); return p; }
const QImage& Down() { static const QImage p = Picture(Qt::green); return p; }
const QImage& Disabled() { static const QImage p = Picture(Qt::gray); return p; }
const QImage& CheckedPicture() { static const QImage p = Picture(Qt::yellow); return p; }

// Positions in the host window; the button sits at (50, 50).
const QPoint kInside(60, 60);
const QPoint kInsideElsewhere(62, 61);  // a move must change the position to be delivered
const QPoint kTransparentCorner(51, 51);
const QPoint kOutside(10, 10);

enum class Action { Press, Move, Release, DoubleClick };

// One mouse action, where it lands in the host window, and what the button must report right after
// it.
struct Step {
  Action action;
  QPoint at;
  int state;    // ButtonState after the step
  char shown;   // picture after the step: u(p), d(own), x (disabled), c(hecked)
  Qt::MouseButton mouse = Qt::LeftButton;
};

// Defaults describe an enabled, unlocked, unchecked push button that has every picture. The table
// below names only what differs, and its designated initialisers must follow this member order.
struct Case {
  const char* name;
  std::int32_t style = ImageButton::kStylePush;
  bool checked = false;
  bool locked = false;
  bool enabled = true;
  bool withDown = true;
  bool withDisabled = true;
  // The state expected before any step. It must agree with the flags: a checked toggle starts at
  // kStateChecked, and a disabled button starts at kStateDisabled only when it has its disabled
  // picture.
  int initialState = ImageButton::kStateUp;
  std::vector<Step> steps = {};
  bool finalChecked = false;
  // Number of Click signals, compared with the size of checkedAtClicks.
  int clicks = 0;
};

// A shown window holding one button, driven through the window system so
// that the button's outline decides where the mouse lands.
class ButtonHost {
 public:
  explicit ButtonHost(const Case& c) {
    window_.resize(200, 200);
    // window_ is the parent, so it deletes the button; button_ only points at it.
    button_ = new ImageButton(&window_);
    button_->setGeometry(50, 50, 20, 20);
    button_->SetImageUp(Up());
    if (c.withDown) button_->SetImageDown(Down());
    if (c.withDisabled) button_->SetImageDisabled(Disabled());
    button_->SetImageChecked(CheckedPicture());
    button_->SetStyle(c.style);
    button_->SetChecked(c.checked);
    button_->SetLocked(c.locked);
    button_->SetEnabled(c.enabled);
    // Each Click appends the value of Checked at that moment. The vector's size is the click
    // count, and its entries show whether a toggle had flipped before the signal.
    QObject::connect(button_, &ImageButton::Click, [this] { checkedAtClicks.push_back(button_->Checked()); });
    window_.show();
    // Mouse events sent before the window is exposed would not reach the button.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }

  // Events go to the window's QWindow at window coordinates, so Qt picks the receiving widget by
  // position, and a press on the key-coloured corner never reaches the button.
  void Do(Action action, QPoint at, Qt::MouseButton mouse = Qt::LeftButton) {
    QWindow* w = window_.windowHandle();
    switch (action) {
      case Action::Press: QTest::mousePress(w, mouse, {}, at); break;
      case Action::Move: QTest::mouseMove(w, at); break;
      case Action::Release: QTest::mouseRelease(w, mouse, {}, at); break;
      case Action::DoubleClick: QTest::mouseDClick(w, mouse, {}, at); break;
    }
  }

  // Compares pixels, not objects. Any picture other than the four references, such as a replaced
  // down picture, gives '?'.
  char Shown() const {
    const QImage& shown = button_->pictureArea()->picture();
    if (shown == Up()) return 'u';
    if (shown == Down()) return 'd';
    if (shown == Disabled()) return 'x';
    if (shown == CheckedPicture()) return 'c';
    return '?';
  }

  ImageButton& button() { return *button_; }
  std::vector<bool> checkedAtClicks;

 private:
  QWidget window_;
  ImageButton* button_;
};

class ImageButtonTest : public ::testing::Test {
 protected:
  // Runs TestApp before each test, ahead of any widget being created.
  void SetUp() override { TestApp(); }
};

TEST_F(ImageButtonTest, MouseSequences) {
  using A = Action;
  constexpr int up = ImageButton::kStateUp, down = ImageButton::kStateDown;
  constexpr int disabled = ImageButton::kStateDisabled, checked = ImageButton::kStateChecked;
  constexpr std::int32_t toggle = ImageButton::kStyleToggle;
  // Worked example: an unchecked toggle shows 'c' in kStateChecked as soon as it is pressed, then
  // 'd' in kStateDown once the mouse moves inside, then 'c' again on release, ending Checked with
  // one Click.
  const Case cases[] = {
      {.name = "push: press and release inside",
       .steps = {{A::Press, kInside, down, 'd'}, {A::Release, kInside, up, 'u'}},
       .clicks = 1},
      {.name = "push: a press on the transparent corner never reaches the button",
       .steps = {{A::Press, kTransparentCorner, up, 'u'}, {A::Release, kTransparentCorner, up, 'u'}}},
      {.name = "push: dragged out and back in",
       .steps = {{A::Press, kInside, down, 'd'},
                 {A::Move, kOutside, up, 'u'},
                 {A::Move, kInside, down, 'd'},
                 {A::Release, kInside, up, 'u'}},
       .clicks = 1},
      {.name = "push: released outside",
       .steps = {{A::Press, kInside, down, 'd'}, {A::Move, kOutside, up, 'u'}, {A::Release, kOutside, up, 'u'}}},
      {.name = "push without a down picture keeps the up picture but counts as down",
       .withDown = false,
       .steps = {{A::Press, kInside, down, 'u'}, {A::Move, kOutside, up, 'u'}, {A::Release, kOutside, up, 'u'}}},
      {.name = "toggle, unchecked: checked picture, down while moving inside, checked after",
       .style = toggle,
       .steps = {{A::Press, kInside, checked, 'c'},
                 {A::Move, kInsideElsewhere, down, 'd'},
                 {A::Release, kInsideElsewhere, checked, 'c'}},
       .finalChecked = true,
       .clicks = 1},
      {.name = "toggle, checked: press changes nothing, release unchecks",
       .style = toggle,
       .checked = true,
       .initialState = checked,
       .steps = {{A::Press, kInside, checked, 'c'}, {A::Release, kInside, up, 'u'}},
       .finalChecked = false,
       .clicks = 1},
      {.name = "toggle dragged out and released outside stays unchecked",
       .style = toggle,
       .steps = {{A::Press, kInside, checked, 'c'}, {A::Move, kOutside, up, 'u'}, {A::Release, kOutside, up, 'u'}}},
      {.name = "locked: nothing at all",
       .locked = true,
       .steps = {{A::Press, kInside, up, 'u'}, {A::Release, kInside, up, 'u'}, {A::DoubleClick, kInside, up, 'u'}}},
      {.name = "disabled without its picture shows up and ignores the mouse",
       .enabled = false,
       .withDisabled = false,
       .steps = {{A::Press, kInside, up, 'u'}, {A::Release, kInside, up, 'u'}}},
      {.name = "disabled shows its picture and ignores the mouse",
       .enabled = false,
       .initialState = disabled,
       .steps = {{A::Press, kInside, disabled, 'x'}, {A::Release, kInside, disabled, 'x'}}},
      // Each click of a double click flips a toggle and raises Click, so the
      // holder sees as many clicks as the button flipped.
      {.name = "toggle double click flips twice and clicks twice",
       .style = toggle,
       .steps = {{A::DoubleClick, kInside, up, 'u'}},
       .finalChecked = false,
       .clicks = 2},
      {.name = "push double click clicks twice",
       .steps = {{A::DoubleClick, kInside, up, 'u'}},
       .clicks = 2},
      // Only the left button presses and releases; the others leave the
      // picture and Checked alone, and a left click afterwards still works.
      {.name = "toggle, unchecked: other buttons do nothing",
       .style = toggle,
       .steps = {{A::Press, kInside, up, 'u', Qt::RightButton},
                 {A::Release, kInside, up, 'u', Qt::RightButton},
                 {A::Press, kInside, up, 'u', Qt::MiddleButton},
                 {A::Release, kInside, up, 'u', Qt::MiddleButton},
                 {A::DoubleClick, kInside, up, 'u', Qt::RightButton},
                 {A::Press, kInside, checked, 'c'},
                 {A::Release, kInside, checked, 'c'}},
       .finalChecked = true,
       .clicks = 1},
      {.name = "toggle, checked: a right click leaves it checked",
       .style = toggle,
       .checked = true,
       .initialState = checked,
       .steps = {{A::Press, kInside, checked, 'c', Qt::RightButton},
                 {A::Release, kInside, checked, 'c', Qt::RightButton},
                 {A::DoubleClick, kInside, checked, 'c', Qt::RightButton}},
       .finalChecked = true},
      {.name = "push: other buttons show no down picture",
       .steps = {{A::Press, kInside, up, 'u', Qt::RightButton},
                 {A::Release, kInside, up, 'u', Qt::RightButton},
                 {A::DoubleClick, kInside, up, 'u', Qt::MiddleButton}}},
      {.name = "push: a right click inside a left press neither releases nor clicks",
       .steps = {{A::Press, kInside, down, 'd'},
                 {A::Press, kInside, down, 'd', Qt::RightButton},
                 {A::Release, kInside, down, 'd', Qt::RightButton},
                 {A::Release, kInside, up, 'u'}},
       .clicks = 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh host per case, so no state carries from one sequence into the next.
    ButtonHost host(c);
    EXPECT_EQ(host.button().ButtonState(), c.initialState);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      host.Do(step.action, step.at, step.mouse);
      EXPECT_EQ(host.button().ButtonState(), step.state) << "after step " << i;
      EXPECT_EQ(host.Shown(), step.shown) << "after step " << i;
    }
    EXPECT_EQ(host.button().Checked(), c.finalChecked);
    EXPECT_EQ(static_cast<int>(host.checkedAtClicks.size()), c.clicks);
    // Every sequence, including releases outside and presses of other buttons, must leave no
    // widget holding the mouse grab.
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  }
}

// Two full clicks on an unchecked toggle record true and then false inside the Click slot, so
// Checked has already changed when Click is raised.
TEST_F(ImageButtonTest, ClickComesAfterTheToggleFlipped) {
  Case c{.name = "toggle", .style = ImageButton::kStyleToggle};
  ButtonHost host(c);
  host.Do(Action::Press, kInside);
  host.Do(Action::Release, kInside);
  host.Do(Action::Press, kInside);
  host.Do(Action::Release, kInside);
  EXPECT_EQ(host.checkedAtClicks, (std::vector<bool>{true, false}));
}

TEST_F(ImageButtonTest, WritesByCodeRedrawWithoutClickingAndLockingShowsTheArrow) {
  Case c{.name = "toggle", .style = ImageButton::kStyleToggle};
  ButtonHost host(c);
  ImageButton& button = host.button();
  std::vector<QString> announced;
  QObject::connect(&button, &ImageButton::PropertyChanged, [&](const QString& key) { announced.push_back(key); });

  // Setting Checked from code moves the state and the picture at once, yet no Click is recorded.
  button.SetChecked(true);
  EXPECT_EQ(button.ButtonState(), ImageButton::kStateChecked);
  EXPECT_EQ(host.Shown(), 'c');
  EXPECT_TRUE(host.checkedAtClicks.empty());

  // Unlocked, the picture area carries a bitmap cursor; locking switches it to the arrow.
  EXPECT_EQ(button.pictureArea()->cursor().shape(), Qt::BitmapCursor);  // the hand
  button.SetLocked(true);
  EXPECT_EQ(button.pictureArea()->cursor().shape(), Qt::ArrowCursor);
  // One PropertyChanged per write, named by the property and in the order of the writes.
  EXPECT_EQ(announced, (std::vector<QString>{"Checked", "Locked"}));

  // A new down picture waits for the next press or move.
  button.SetLocked(false);
  // Unchecked again, so the press goes to kStateChecked and the move inside then shows the down
  // picture, as in the table.
  button.SetChecked(false);
  host.Do(Action::Press, kInside);
  host.Do(Action::Move, kInsideElsewhere);
  ASSERT_EQ(host.Shown(), 'd');
  const QImage newDown = Picture(Qt::magenta);
  button.SetImageDown(newDown);
  // The screen still shows the old Down picture right after the swap.
  EXPECT_EQ(host.Shown(), 'd');
  host.Do(Action::Move, kOutside);
  // Leaving and re-entering picks the down picture again, and now it is the new one.
  host.Do(Action::Move, kInside);
  EXPECT_EQ(button.pictureArea()->picture(), newDown);
  // Ends the press begun above before the host is destroyed.
  host.Do(Action::Release, kOutside);
}

TEST_F(ImageButtonTest, SavedPropertiesLoadWithDefaultsAndSaveAllTenInOrder) {
  ImageButton fresh;
  PropertyBag saved;
  fresh.WriteProperties(saved);
  // A default button saves all ten keys, in exactly this order.
  EXPECT_EQ(saved.keys(), (QStringList{"ImageUp", "ImageDown", "ImageDisabled", "ImageChecked", "Enabled", "Checked",
                                       "Style", "CoolTip", "CoolTipTitle", "Locked"}));
  EXPECT_TRUE(saved.ReadProperty("ImageUp", 0).value<QImage>().isNull());
  EXPECT_EQ(saved.ReadProperty("Enabled", false), QVariant(true));
  EXPECT_EQ(saved.ReadProperty("Style", 0), QVariant(1));

  ImageButton loaded;
  loaded.resize(20, 20);
  // An empty bag gives the defaults.
  loaded.ReadProperties(PropertyBag());
  EXPECT_EQ(loaded.Style(), 1);
  EXPECT_TRUE(loaded.Enabled());
  EXPECT_FALSE(loaded.Checked());
  EXPECT_FALSE(loaded.Locked());
  // Loading also builds the tooltip window, attached to the picture area.
  const TipWindow* tip = loaded.tooltip().window();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->tool(), loaded.pictureArea());
  EXPECT_FALSE(tip->balloon());
  EXPECT_EQ(tip->delayTime(TipWindow::Delay::Initial), 500);
  EXPECT_EQ(tip->delayTime(TipWindow::Delay::AutoPop), 30000);
  EXPECT_EQ(tip->delayTime(TipWindow::Delay::Reshow), 0);

  PropertyBag design;
  design.WriteProperty("CoolTipTitle", "Record");
  design.WriteProperty("CoolTip", "Turn Record Mode On and Off");
  design.WriteProperty("Style", 2);
  design.WriteProperty("Checked", true);
  design.WriteProperty("Enabled", false);
  design.WriteProperty("ImageUp", Up());
  design.WriteProperty("ImageDisabled", Disabled());
  // Enabled false wins over Checked true: the loaded toggle reports kStateDisabled, not
  // kStateChecked.
  loaded.ReadProperties(design);
  EXPECT_EQ(loaded.ButtonState(), ImageButton::kStateDisabled);
  tip = loaded.tooltip().window();
  EXPECT_EQ(tip->text(), "Turn Record Mode On and Off");
  EXPECT_EQ(tip->title(), "Record");
  EXPECT_EQ(tip->icon(), 1);

  PropertyBag resaved;
  loaded.WriteProperties(resaved);
  // Every key written into the design bag reads back unchanged after saving. ImageDown and
  // ImageChecked were never written, so they are not compared.
  for (const QString& key : design.keys()) EXPECT_EQ(resaved.ReadProperty(key, {}), design.ReadProperty(key, {})) << key.toStdString();
  // The default passed here is true, so reading false proves that Locked was saved as false.
  EXPECT_EQ(resaved.ReadProperty("Locked", true), QVariant(false));
}

TEST_F(ImageButtonTest, ClickRemakesTheTooltipWithWhatTheHandlerLeft) {
  Case c{.name = "push"};
  ButtonHost host(c);
  ImageButton& button = host.button();
  PropertyBag design;
  design.WriteProperty("ImageUp", Up());
  design.WriteProperty("ImageDown", Down());
  design.WriteProperty("CoolTip", "Rewind to the previous track");
  design.WriteProperty("CoolTipTitle", "Previous Track");
  // Replaces the host's pictures with the same Up and Down images, so Shown still recognises them,
  // and adds the tooltip texts.
  button.ReadProperties(design);
  QObject::connect(&button, &ImageButton::Click, [&] {
    EXPECT_EQ(button.tooltip().window(), nullptr);  // no tip while the handler runs
    button.SetCoolTip("Rewind to an older track");
  });
  host.Do(Action::Press, kInside);
  host.Do(Action::Release, kInside);
  ASSERT_EQ(host.checkedAtClicks.size(), 1u);
  ASSERT_NE(button.tooltip().window(), nullptr);
  // The rebuilt tip takes the text set inside the handler and keeps the title loaded before.
  EXPECT_EQ(button.tooltip().window()->text(), "Rewind to an older track");
  EXPECT_EQ(button.tooltip().window()->title(), "Previous Track");
}

}  // namespace
