// The station menu: its columns and the hidden padded bitrate, the header
// clicks that sort, its height and width caps, and choosing a station.
#include "player/menus/station_list_model.h"
#include "tests/player/menus/menu_windows_fixture.h"

#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTreeView>

namespace player {
namespace {

using StationMenuTest = MenuWindowsFixture;

// Reads texts through the model's own Text accessor, in its current row order.
QStringList Column(frmMnuStation& menu, int column) {
  QStringList texts;
  for (int row = 0; row < menu.Stations().RowCount(); ++row) texts << menu.Stations().Text(row, column);
  return texts;
}

TEST_F(StationMenuTest, HeaderClicksSortByNameOrByThePaddedBitrate) {
  // Built directly rather than opened through the menus, so sorting and sizing are tested alone.
  frmMnuStation menu(Main().Menus());
  menu.Reset();
  menu.AddItem("Beta", 128);
  menu.AddItem("alpha", 24);
  menu.AddItem("Gamma", 56);
  menu.ResizeForm();
  // The name sort ignores case, so "alpha" precedes "Beta"; the padded bitrates follow that row
  // order.
  EXPECT_EQ(Column(menu, frmMnuStation::kColumnName), QStringList({"alpha", "Beta", "Gamma"}));
  EXPECT_EQ(Column(menu, frmMnuStation::kColumnBitrateSort), QStringList({"024", "128", "056"}));
  struct Click {
    int position;
    int key;
    Qt::SortOrder order;
    QStringList bitrates;
  };
  // A click at position 2 sorts by key 2 and one at position 1 by key 0. A new key starts
  // ascending and the same key again reverses, e.g. the name sort gives alpha 24, Beta 128, Gamma
  // 56, and the last click returns to ascending bitrate.
  const Click clicks[] = {
      {2, 2, Qt::AscendingOrder, {"24", "56", "128"}},
      {2, 2, Qt::DescendingOrder, {"128", "56", "24"}},
      {1, 0, Qt::AscendingOrder, {"24", "128", "56"}},
      {1, 0, Qt::DescendingOrder, {"56", "128", "24"}},
      {2, 2, Qt::AscendingOrder, {"24", "56", "128"}},
  };
  for (const Click& click : clicks) {
    menu.lvStations_ColumnClick(click.position);
    EXPECT_EQ(menu.Stations().SortKey(), click.key);
    EXPECT_EQ(menu.Stations().SortOrder(), click.order);
    EXPECT_EQ(Column(menu, frmMnuStation::kColumnBitrate), click.bitrates) << "after a click on " << click.position;
  }
  // A click on the header itself runs the same steps.
  QHeaderView* header = menu.List()->header();
  // The last click left bitrate ascending, so this header click on the bitrate column reverses it
  // to 128, 56, 24.
  QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(header->sectionViewportPosition(frmMnuStation::kColumnBitrate) + 5, 5));
  EXPECT_EQ(Column(menu, frmMnuStation::kColumnBitrate), QStringList({"128", "56", "24"}));
  // Reset sorts by name again.
  menu.Reset();
  EXPECT_EQ(menu.Stations().SortKey(), 0);
  EXPECT_EQ(menu.Stations().SortOrder(), Qt::AscendingOrder);
}

TEST_F(StationMenuTest, BitratesArePaddedToThreeDigitsForSorting) {
  // Padding only widens to three digits; 1000 keeps its four.
  EXPECT_EQ(StationListModel::PaddedBitrate(5), "005");
  EXPECT_EQ(StationListModel::PaddedBitrate(24), "024");
  EXPECT_EQ(StationListModel::PaddedBitrate(128), "128");
  EXPECT_EQ(StationListModel::PaddedBitrate(1000), "1000");
  frmMnuStation menu(Main().Menus());
  menu.AddItem("Wide", 1000);
  menu.AddItem("Top", 999);
  menu.lvStations_ColumnClick(2);
  // The padded text is compared as text, so "1000" sorts before "999" because '1' < '9'.
  EXPECT_EQ(Column(menu, frmMnuStation::kColumnBitrate), QStringList({"1000", "999"}));
}

TEST_F(StationMenuTest, TheListFitsItsRowsUpToThreeQuartersOfTheScreen) {
  frmMnuStation menu(Main().Menus());
  const QRect screen = menu.screen()->geometry();
  QTreeView* list = menu.List();
  menu.AddItem("One", 64);
  menu.AddItem("Two", 128);
  menu.ResizeForm();
  // Row and header heights are read from the view, so the expected sizes follow the current style
  // and font.
  const int rowHeight = list->sizeHintForRow(0);
  const int headerHeight = list->header()->sizeHint().height();
  // Two rows fit exactly: the header, two rows and 5 pixels.
  EXPECT_EQ(list->height(), headerHeight + 2 * rowHeight + 5);
  // The name column is the widest item plus 15 pixels; with no scroll bar the list is just the two
  // columns wide.
  EXPECT_EQ(list->header()->sectionSize(frmMnuStation::kColumnName), menu.MaxItemWidth() + 15);
  EXPECT_EQ(list->width(), list->header()->sectionSize(0) + list->header()->sectionSize(1));
  // The form adds 4 pixels to each dimension around the list and the title label above it.
  EXPECT_EQ(menu.size(), QSize(list->width() + 4, list->height() + menu.TitleLabel()->height() + 4));
  EXPECT_EQ(menu.TitleLabel()->width(), list->width());
  EXPECT_EQ(list->currentIndex().row(), 0) << "the first row is selected";

  // Many stations: three quarters of the screen high, and a scroll bar wider.
  menu.Reset();
  // One screen's worth of rows plus 10, enough to pass the height cap.
  const int count = screen.height() / rowHeight + 10;
  for (int i = 0; i < count; ++i) menu.AddItem(QString("Station %1").arg(i, 3, 10, QChar('0')), 128);
  // A 200-character name, wider than a quarter of the screen, to reach the width cap.
  menu.AddItem(QString(200, u'W'), 32);
  menu.ResizeForm();
  // Capped at three quarters of the screen height, e.g. 576 on a 768-pixel screen.
  EXPECT_EQ(list->height(), qRound(screen.height() * 0.75));
  const int nameWidth = list->header()->sectionSize(frmMnuStation::kColumnName);
  EXPECT_EQ(nameWidth, qRound(screen.width() / 4.0)) << "a name wider than a quarter of the screen is cut";
  // With rows now scrolled, the vertical scroll bar's width is added to the two columns.
  EXPECT_EQ(list->width(), nameWidth + list->header()->sectionSize(frmMnuStation::kColumnBitrate) +
                               menu.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list));
}

TEST_F(StationMenuTest, AnEmptyListShowsItsHeaderAloneWithoutAMessage) {
  OpenMenus();
  OpenSubMenu(kRockEntry);
  PressItem(SubCategory(), 2);  // "Quiet" has no stations
  ASSERT_TRUE(WaitUntil([&] { return Station().isVisible(); }));
  EXPECT_EQ(Station().Stations().RowCount(), 0);
  EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(StationMenuTest, OpensBesideTheSubGenreAndARowClickChoosesTheStation) {
  OpenStationMenu();
  frmMnuStation& menu = Station();
  // The station menu records its path: Jazz, then Smooth, entry 2 of the sub-menu.
  EXPECT_EQ(menu.CategoryName(), "Jazz");
  EXPECT_EQ(menu.SubCategoryName(), "Smooth");
  EXPECT_EQ(menu.ParentItemIndex(), 2);
  // Beside the sub-genre, or to the left of that point where the screen ends.
  const QPoint asked = SubCategory().pos() + QPoint(SubCategory().width() - 3, 17 - 1);
  EXPECT_EQ(menu.pos(), classMenu::KeepOnScreen(static_cast<qint16>(asked.x()), static_cast<qint16>(asked.y()),
                                                 menu.size(), menu.screen()->geometry()));
  // Only Smooth's two stations, in name order.
  EXPECT_EQ(Column(menu, frmMnuStation::kColumnName), QStringList({"Night Jazz", "Smooth Jazz"}));

  // The pointer over a row selects it and keeps the sub-genre lit.
  QTreeView* list = menu.List();
  const QPoint second = list->visualRect(menu.Stations().index(1, 0)).center();
  // The pointer passes over sub-genre item 1 and then leaves for the list, yet the lit entry stays
  // 2, the one whose station menu is open.
  HoverItem(SubCategory(), 1);
  MovePointer(*list->viewport(), second);
  EXPECT_EQ(list->currentIndex().row(), 1);
  EXPECT_EQ(SubCategory().LitIndex(), 2);

  // The click goes to the viewport, where the tree view takes its mouse input.
  ClickAt(*list->viewport(), second);
  EXPECT_EQ(Main().Session().StationName(), "Smooth Jazz");
  EXPECT_EQ(Main().Session().Bitrate(), 64);
  ASSERT_TRUE(PumpUntil([] { return Called("RequestStationURL"); }));
  EXPECT_EQ(LastStationRequest(), std::make_pair(std::string("Smooth Jazz"), 64));
  // Choosing a station closes all three menus.
  EXPECT_TRUE(NoMenuVisible());
  EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(StationMenuTest, EnterChoosesTheSelectedStation) {
  OpenStationMenu();
  // Down moves from row 0 (Night Jazz) to row 1 (Smooth Jazz), and Return chooses it.
  QTest::keyClick(Station().List(), Qt::Key_Down);
  QTest::keyClick(Station().List(), Qt::Key_Return);
  ASSERT_TRUE(PumpUntil([] { return Called("RequestStationURL"); }));
  EXPECT_EQ(LastStationRequest(), std::make_pair(std::string("Smooth Jazz"), 64));
}

}  // namespace
}  // namespace player
