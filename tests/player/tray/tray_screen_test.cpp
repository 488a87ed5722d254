// On a real X server (Xvfb) with a notification host (trayer), both started
// and stopped here: the loaded main window puts its icon into the
// notification area, a right click on the icon opens its menu, a single
// click leaves the hidden window hidden and a double click brings it back. The screenshot is kept in the build
// folder (screenshots/tray_menu.png).
#include "player/tray/frmSysTray.h"

#include "tests/player/support/main_window_fixture.h"
#include "tests/player/support/screenshot_folder.h"
#include "tests/player/support/tray_icon_access.h"
#include "tests/player/support/xvfb_session.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

namespace player {
namespace {

class TrayScreenTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    // The icon goes to the X notification area, not to a session bus host.
    ASSERT_TRUE(x_.Start("800x600x24")) << "Xvfb did not start";
    x_.Run({"trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "32",
            "--SetDockType", "true", "--transparent", "false", "--tint", "0x3c3f44", "--margin", "0"});
    MainWindowFixture::SetUp();
  }
  void TearDown() override {
    MainWindowFixture::TearDown();
    x_.Stop();
  }
  static void Mouse(const QStringList& arguments) { ASSERT_TRUE(RunXdotool(arguments)); }

  XvfbSession x_;
};

TEST_F(TrayScreenTest, IconInTheNotificationAreaOpensItsMenuAndBringsTheWindowBack) {
  ASSERT_TRUE(PumpUntil([] { return frmSysTray::NotificationAreaAvailable(); })) << "no notification host";
  ASSERT_TRUE(LoadMainWindow());
  Main().move(40, 120);
  frmSysTray& tray = *Main().SysTray;
  frmSysTrayTestAccess access(tray);
  ASSERT_TRUE(PumpUntil([&] { return access.IconGeometry().width() > 0; })) << "the icon was not embedded";
  const QRect icon = access.IconGeometry();
  EXPECT_LE(icon.top(), 32) << icon.x() << "," << icon.y() << " " << icon.width() << "x" << icon.height();

  QScreen* screen = QGuiApplication::primaryScreen();
  const QString folder = ScreenshotFolder();
  Pump(300);  // let the server draw the panel
  const QImage panelShot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
  // The panel's corner, enlarged so that the icon's picture can be seen.
  const QRect corner = icon.adjusted(-24, -8, 8, 8).intersected(screen->geometry());
  EXPECT_TRUE(panelShot.copy(corner).scaled(corner.size() * 6).save(folder + "tray_icon.png"));

  // A right click opens the menu, Exit offered since the window is idle.
  // (Near its lower edge, so that the menu, which opens at the pointer,
  // leaves the icon in sight for the screenshot.)
  Mouse({"mousemove", QString::number(icon.center().x()), QString::number(icon.bottom() - 1), "click", "3"});
  ASSERT_TRUE(PumpUntil([&] { return tray.PopupMenu().isVisible(); }));
  const QList<QAction*> items = tray.PopupMenu().actions();
  ASSERT_EQ(items.size(), 3);
  EXPECT_TRUE(items[0]->isEnabled());
  EXPECT_TRUE(items[2]->isEnabled());
  Pump(300);  // let the server draw the menu

  const QImage shot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_TRUE(shot.save(folder + "tray_menu.png"));
  // The icon's picture is drawn in the panel: not only the panel's own colour.
  const QRgb panel = panelShot.pixel(icon.left() - 4 >= 0 ? icon.left() - 4 : icon.right() + 4, icon.center().y());
  int iconPixels = 0;
  for (int y = icon.top(); y <= icon.bottom(); ++y) {
    for (int x = icon.left(); x <= icon.right(); ++x) iconPixels += panelShot.pixel(x, y) != panel;
  }
  EXPECT_GT(iconPixels, icon.width() * icon.height() / 4);
  const QRect menu = tray.PopupMenu().geometry();
  EXPECT_TRUE(screen->geometry().contains(menu)) << menu.x() << "," << menu.y();

  // Away from the menu, a single click on the icon leaves the window hidden:
  // the right click after it opens the menu only once the click was handled.
  tray.PopupMenu().hide();
  Main().hide();
  const QString x = QString::number(icon.center().x()), y = QString::number(icon.center().y());
  Mouse({"mousemove", x, y, "click", "1", "click", "3"});
  ASSERT_TRUE(PumpUntil([&] { return tray.PopupMenu().isVisible(); }));
  EXPECT_FALSE(Main().isVisible()) << "a single click showed the window";
  // A double click shows it.
  tray.PopupMenu().hide();
  Mouse({"mousemove", x, y, "click", "--repeat", "2", "--delay", "80", "1"});
  EXPECT_TRUE(PumpUntil([&] { return Main().isVisible(); }));
}

}  // namespace
}  // namespace player
