// Windows opened over a main window that lies against the panel at the bottom
// of the screen, on a real X server with a window manager (openbox) and a
// panel (trayer): each ends whole above the panel, title bar and borders
// included, as near centred over the main window as that allows. A window's
// frame is known only once the window manager has framed it, and a window
// manager may keep a window exactly where the program asked (openbox does
// for ordinary windows; dialogs it moves itself), so the place asked for
// must allow for the frame. Screenshots go to screenshots/dialog_frame/.
#include "player/common/window_placement.h"
#include "player/dialogs/frmGoBack.h"
#include "player/dialogs/frmOptions.h"
#include "player/dialogs/frmSearch.h"
#include "player/main_window/main_window_link.h"
#include "tests/player/support/expected_place.h"
#include "tests/player/support/main_window_fixture.h"
#include "tests/player/support/screenshot_folder.h"
#include "tests/player/support/xvfb_session.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <memory>

namespace player {
namespace {

constexpr int kPanelHeight = 32;

// The frame as the window system has it now (the widget's own copy of it is
// brought up to date only when the window moves).
QRect Frame(const QWidget& window) { return window.windowHandle()->frameGeometry(); }

class DialogFrameScreenTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x_.StartWithWindowManager("1280x800x24")) << "Xvfb or its window manager did not start";
    x_.Run({"trayer", "--edge", "bottom", "--height", std::to_string(kPanelHeight), "--SetDockType", "true",
            "--SetPartialStrut", "true", "--transparent", "false", "--tint", "0x3c3f44"});
    MainWindowFixture::SetUp();
  }
  void TearDown() override {
    MainWindowFixture::TearDown();
    x_.Stop();
  }

  static QRect Area() { return QGuiApplication::primaryScreen()->availableGeometry(); }

  // Shows the window and follows it until the window manager has framed it
  // and the program has done with placing it. Returns the frame the program
  // asked for: the window's inside right after show(), before the manager
  // answered, with the frame the manager then drew around it.
  static QRect ShowAndFrame(QWidget& window, const QString& name) {
    window.show();
    const QRect asked = window.geometry();
    EXPECT_TRUE(PumpUntil([&] { return window.windowHandle()->isExposed() && Frame(window) != window.geometry(); }))
        << name.toStdString() << " was not framed";
    const QMargins frame = window.windowHandle()->frameMargins();
    // The place is final once the frame lies whole on the area (or never).
    PumpUntil([&] { return Area().contains(Frame(window)); }, 3000);
    Pump(200);
    EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(ScreenshotFolder("dialog_frame") + name + ".png"));
    return asked.marginsAdded(frame);
  }

  XvfbSession x_;
};

// An ordinary window over the owner: openbox keeps such a window where the
// program asks.
std::unique_ptr<QWidget> PlainWindow(QWidget& owner) {
  auto window = std::make_unique<QWidget>(&owner, Qt::Window);
  window->setWindowTitle(QStringLiteral("Plain window"));
  window->resize(420, 380);
  CentreWhenFirstShown(*window);
  return window;
}

// Whole on the area, and as near centred over the owner as that allows. The
// frame of a window whose kind was not framed before was guessed from
// another kind, whose bottom border may be a few pixels thicker or thinner:
// a window that lies whole is not moved for that.
void ExpectWholeAndCentred(const QWidget& window, const QRect& owner, const QRect& area, const QString& name) {
  const QRect frame = Frame(window);
  const QPoint nearest = CentredWithin(owner, frame.size(), area);
  EXPECT_TRUE(area.contains(frame)) << name.toStdString() << "'s frame at " << frame.x() << "," << frame.y() << " "
                                    << frame.width() << "x" << frame.height() << " runs out of the area above the panel";
  EXPECT_LE((frame.topLeft() - nearest).manhattanLength(), 5)
      << name.toStdString() << "'s frame at " << frame.x() << "," << frame.y() << " is not as near centred over the "
      << "main window as it can be: " << nearest.x() << "," << nearest.y();
}

TEST_F(DialogFrameScreenTest, WindowsOverAMainWindowAgainstThePanelOpenWholeAboveIt) {
  ASSERT_TRUE(PumpUntil([] { return Area().height() == 800 - kPanelHeight; }, 30000))
      << "the panel was not taken off the screen";
  ASSERT_TRUE(LoadMainWindow());
  const QRect area = Area();
  const QPoint low((area.width() - Main().width()) / 2, area.bottom() + 1 - Main().height());
  Main().move(low);
  ASSERT_TRUE(PumpUntil([&] { return Main().geometry().topLeft() == low; }));
  const QRect main = Frame(Main());

  // The first framed window of the session, whose frame was a guess.
  {
    const std::unique_ptr<QWidget> first = PlainWindow(Main());
    ShowAndFrame(*first, QStringLiteral("plain_window_first"));
    ExpectWholeAndCentred(*first, main, area, QStringLiteral("the first window"));
  }

  // Every later window is asked for whole at once, its frame known from the
  // frames seen before.
  struct Later {
    QString name;
    std::unique_ptr<QWidget> window;
  };
  Later later[] = {
      {QStringLiteral("plain_window_again"), PlainWindow(Main())},
      {QStringLiteral("cached_tracks"), std::make_unique<frmGoBack>(MakeMainWindowLink(Main()), &Main())},
      {QStringLiteral("station_search"), std::make_unique<frmSearch>(Main().Menus(), &Main())},
      {QStringLiteral("options"), std::make_unique<frmOptions>(MakeMainWindowLink(Main()), &Main())},
  };
  for (Later& each : later) {
    const QRect asked = ShowAndFrame(*each.window, each.name);
    EXPECT_TRUE(area.contains(asked)) << each.name.toStdString() << " was asked for at " << asked.x() << ","
                                      << asked.y() << " " << asked.width() << "x" << asked.height()
                                      << ", out of the area above the panel";
    ExpectWholeAndCentred(*each.window, main, area, each.name);
    each.window->close();
  }
}

}  // namespace
}  // namespace player
