// On a real X server (Xvfb) with a window manager (openbox), both started and
// stopped here: the Station button of the loaded main window opens the
// category menu, the pointer rests on a genre and then on a sub-genre, and a
// click on a station in the station menu tunes into it. Escape closes one
// menu at a time, a click on the desktop closes them all, and the search
// entry opens the search dialog. Screenshots of the three menus and the
// dialog are kept in the build folder (screenshots/menus_*.png).
#include "player/controls/image_button.h"
#include "player/dialogs/frmSearch.h"
#include "player/menus/station_list_model.h"
#include "tests/player/menus/menu_windows_fixture.h"
#include "tests/player/support/screenshot_folder.h"
#include "tests/player/support/xvfb_session.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <string>

namespace player {
namespace {

class MenusScreenTest : public MenuWindowsFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x_.StartWithWindowManager("1024x768x24")) << "Xvfb or its window manager did not start";
    MenuWindowsFixture::SetUp();
    Main().move(60, 80);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Main()));
  }
  void TearDown() override {
    MenuWindowsFixture::TearDown();
    x_.Stop();
  }

  // The real pointer, moved and clicked through the X server.
  static void PointTo(QWidget& widget, QPoint point) {
    QCursor::setPos(widget.mapToGlobal(point));
    Pump(60);
  }
  static void ClickHere() {
    ASSERT_TRUE(RunXdotool({"click", "1"}));
    Pump(60);
  }
  static void PressKey(const QString& key) {
    ASSERT_TRUE(RunXdotool({"key", key}));
    Pump(60);
  }
  void Screenshot(const QString& name) {
    Pump(300);
    QScreen* screen = QGuiApplication::primaryScreen();
    EXPECT_TRUE(screen->grabWindow(0).save(ScreenshotFolder() + name));
  }
  void OpenMenusByClick(const char* when) {
    ImageButton* station = Button("pbStation");
    ASSERT_NE(station, nullptr);
    PointTo(*station, station->rect().center());
    ClickHere();
    ASSERT_TRUE(WaitUntil([&] { return Main().Menus().m_frmMnuCategory && Category().isVisible(); }))
        << "the menus did not open " << when << "; messages: " << Messages().join(" | ").toStdString();
  }
  void RestOn(MenuItemWindow& menu, int entry) {
    PointTo(menu, menu.ItemRect(entry).center() - QPoint(20, 0));
    PointTo(menu, menu.ItemRect(entry).center());
  }

  XvfbSession x_;
};

TEST_F(MenusScreenTest, TheUserFindsAStationThroughTheMenusAndTheSearch) {
  OpenMenusByClick("first");
  EXPECT_EQ(Category().pos(), Button("pbStation")->mapToGlobal(QPoint(0, Button("pbStation")->height())));
  RestOn(Category(), kJazzEntry);
  ASSERT_TRUE(WaitUntil([&] { return SubCategory().isVisible(); }));
  Screenshot("menus_category.png");

  // Across to the sub-menu and onto "Smooth".
  PointTo(SubCategory(), SubCategory().ItemRect(1).center());
  RestOn(SubCategory(), 2);
  ASSERT_TRUE(WaitUntil([&] { return Station().isVisible(); }));
  Screenshot("menus_subcategory.png");
  EXPECT_EQ(Category().LitIndex(), kJazzEntry);

  QTreeView* list = Station().List();
  const QPoint second = list->visualRect(Station().Stations().index(1, 0)).center();
  PointTo(*list->viewport(), second);
  Screenshot("menus_station.png");
  EXPECT_EQ(list->currentIndex().row(), 1);
  ClickHere();
  ASSERT_TRUE(PumpUntil([] { return Called("RequestStationURL"); }));
  EXPECT_EQ(LastStationRequest(), std::make_pair(std::string("Smooth Jazz"), 64));
  EXPECT_TRUE(PumpUntil([&] { return !Main().Menus().m_frmMnuCategory; }));

  // Escape closes the menus one by one, the window manager's focus following.
  fake_engine::Clear();
  OpenMenusByClick("after a station was chosen");
  RestOn(Category(), kJazzEntry);
  ASSERT_TRUE(WaitUntil([&] { return SubCategory().isVisible(); }));
  PointTo(SubCategory(), SubCategory().ItemRect(1).center());
  RestOn(SubCategory(), 2);
  ASSERT_TRUE(WaitUntil([&] { return Station().isVisible() && Station().isActiveWindow(); }));
  PressKey("Escape");
  Pump(300);
  EXPECT_FALSE(Station().isVisible());
  EXPECT_TRUE(SubCategory().isVisible());
  EXPECT_TRUE(Category().isVisible());
  EXPECT_TRUE(SubCategory().isActiveWindow());
  // A click on the desktop (no window of the program becomes active) closes
  // what is left.
  QCursor::setPos(QPoint(900, 700));
  Pump(60);
  ClickHere();
  ASSERT_TRUE(WaitUntil([&] { return NoMenuVisible(); }));
  EXPECT_FALSE(Called("RequestStationURL"));

  // The search entry: the dialog over the main window, a search, a choice.
  OpenMenusByClick("after a click outside closed them");
  bool searched = false;
  QTimer driver;
  driver.setInterval(50);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<frmSearch*>(QApplication::activeModalWidget());
    if (!dialog || searched || !dialog->isActiveWindow()) return;
    searched = true;
    QTest::keyClicks(dialog->findChild<QLineEdit*>("txtSearch"), "jazz");
    QTest::keyClick(dialog->findChild<QLineEdit*>("txtSearch"), Qt::Key_Return);
    Screenshot("menus_search.png");
    QTest::mouseClick(dialog->findChild<QPushButton*>("pbSelectStation"), Qt::LeftButton);
  });
  driver.start();
  RestOn(Category(), kSearchEntry);
  ClickHere();
  ASSERT_TRUE(PumpUntil([&] { return searched && !QApplication::activeModalWidget(); }));
  ASSERT_TRUE(PumpUntil([] { return Called("RequestStationURL"); }));
  EXPECT_EQ(LastStationRequest(), std::make_pair(std::string("Jazz FM"), 128));
  EXPECT_TRUE(Messages().isEmpty());
}

}  // namespace
}  // namespace player
