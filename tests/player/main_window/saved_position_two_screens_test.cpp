// The saved window position on a desktop of two screens side by side (Qt's
// offscreen platform, given two screens): a window whole on the two together
// stays where it was saved, across the screens' border too; otherwise it goes
// the least distance to a place where it is whole, on whichever screen that is.
#include "store/options/class_options.h"
#include "tests/player/support/two_screens_fixture.h"

#include <QGuiApplication>
#include <QScreen>

namespace player {
namespace {

class SavedPositionTwoScreensTest : public TwoScreensFixture {};

TEST_F(SavedPositionTwoScreensTest, TheWindowStaysWholeOnTheScreensTogether) {
  ASSERT_EQ(QGuiApplication::screens().size(), 2);
  ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), kLeft);
  ASSERT_TRUE(LoadMainWindow());
  const QSize size = Main().size();
  Main().close();
  ASSERT_TRUE(PumpUntil([this] { return !MainAlive(); }));
  // The last positions that show the whole window on each screen.
  const int leftBottom = kLeft.bottom() + 1 - size.height();
  const int rightRight = kRight.right() + 1 - size.width(), rightBottom = kRight.bottom() + 1 - size.height();
  struct Case {
    QPoint saved;  // pixels
    QPoint expected;
  };
  // With the 491x300 window: 533,468 and 1813,724.
  const Case cases[] = {
      {{1500, 100}, {1500, 100}},          // whole on the right screen
      {{900, 100}, {900, 100}},            // whole across the two
      {{1500, 900}, {1500, rightBottom}},  // below the left screen's height, on the right one
      {{2200, 1000}, {rightRight, rightBottom}},
      {{300, 700}, {300, leftBottom}},  // on the left screen
      // Across the border and below the left screen: up to stay across (32 px),
      // nearer than right onto the right screen (124 px).
      {{900, 500}, {900, leftBottom}},
      // On neither: the nearest whole place is on the right screen (187 px
      // left and 609 up), not on the primary screen (1467 left and 865 up).
      {{2000, 1333}, {rightRight, rightBottom}},
      {{-1000, 1500}, {3420 / 15, leftBottom}},  // a negative Left is 3420 twips first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "saved at " << c.saved.x() << "," << c.saved.y());
    OpenStore()->SetScreenPosition(QString("%1:%2").arg(c.saved.x() * 15).arg(c.saved.y() * 15));
    ASSERT_TRUE(LoadMainWindow());
    EXPECT_EQ(Main().pos().x(), c.expected.x());
    EXPECT_EQ(Main().pos().y(), c.expected.y());
    Main().close();
    ASSERT_TRUE(PumpUntil([this] { return !MainAlive(); }));
  }
  EXPECT_TRUE(Messages().isEmpty()) << Messages().join("|").toStdString();
}

}  // namespace
}  // namespace player
