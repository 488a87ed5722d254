// On a real X server (Xvfb, 1280x800) with a window manager (openbox) and a
// panel along the bottom edge (trayer, which also takes the icon), all started
// and stopped here: a position saved on a larger screen opens the main window
// whole above the panel, and the icon's Show brings it back there. Screenshots
// are kept in the build folder (screenshots/saved_position/).
#include "store/options/class_options.h"
#include "tests/player/support/main_window_fixture.h"
#include "tests/player/support/screenshot_folder.h"
#include "tests/player/support/xvfb_session.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace player {
namespace {

constexpr int kPanelHeight = 32;

class SavedPositionScreenTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x_.StartWithWindowManager("1280x800x24")) << "Xvfb or its window manager did not start";
    x_.Run({"trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request", "--height",
            std::to_string(kPanelHeight), "--SetDockType", "true", "--SetPartialStrut", "true", "--transparent",
            "false", "--tint", "0x3c3f44", "--margin", "0"});
    MainWindowFixture::SetUp();
  }
  void TearDown() override {
    MainWindowFixture::TearDown();
    x_.Stop();
  }

  XvfbSession x_;
};

TEST_F(SavedPositionScreenTest, APositionSavedOnALargerScreenOpensTheWindowWholeAboveThePanel) {
  QScreen* screen = QGuiApplication::primaryScreen();
  // The window manager takes the panel's strip off the screen's available area.
  ASSERT_TRUE(PumpUntil([&] { return screen->availableGeometry().height() == 800 - kPanelHeight; }))
      << "the panel was not taken off the screen";
  const QRect area = screen->availableGeometry();
  struct Case {
    QString saved;  // twips
    QString name;
  };
  const Case cases[] = {
      {"30000:20000", "far_off_the_screen"},
      {"16500:10500", "partly_off_the_screen"},  // 1100,700: Stations, Options and Close off the screen
      {"9000:10500", "under_the_panel"},         // 600,700
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved.toStdString());
    OpenStore()->SetScreenPosition(c.saved);
    ASSERT_TRUE(LoadMainWindow());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Main()));
    Pump(300);  // let the server draw it
    EXPECT_TRUE(screen->grabWindow(0).save(ScreenshotFolder("saved_position") + c.name + ".png"));
    // The frame as the server has it: the window is frameless, so frame and inside agree.
    const QRect frame = Main().frameGeometry();
    EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    // Moved the least distance: against the panel, and against the right edge only when it was over it.
    EXPECT_EQ(frame.bottom(), area.bottom());
    const int savedLeft = c.saved.section(':', 0, 0).toInt() / 15;
    EXPECT_EQ(frame.left(), qMin(savedLeft, area.right() + 1 - frame.width()));

    // Hidden and shown again from the icon, it comes back to the same place.
    Main().hide();
    Main().Session().RequestShowWindow();
    ASSERT_TRUE(PumpUntil([&] { return Main().isVisible(); }));
    Pump(300);
    EXPECT_EQ(Main().frameGeometry(), frame);

    Main().close();
    ASSERT_TRUE(PumpUntil([this] { return !MainAlive(); }));
  }
  EXPECT_TRUE(Messages().isEmpty()) << Messages().join("|").toStdString();
}

}  // namespace
}  // namespace player
