// The category and sub-category menus on the loaded main window: their
// entries and layout, the half-second opening of the next level, choosing a
// favourite, the keys, and how the menus close.
#include "tests/player/menus/menu_windows_fixture.h"

#include <QApplication>
#include <QTest>
#include <QTreeView>

namespace player {
namespace {

using CategoryMenuTest = MenuWindowsFixture;

// Entries are reached through index constants. The category list holds six items, while only five
// are checked here. Each kind comes from how the entry was added, not from its text: "[Live] Mix"
// starts with a bracket yet is a Genre. Captions carry three leading spaces, and only Search has a
// tag and no arrow.
TEST_F(CategoryMenuTest, EntriesKeepTheirKindWhateverTheirText) {
  OpenMenus();
  frmMnuCategory& menu = Category();
  ASSERT_EQ(menu.ItemCount(), 6);
  struct Expected {
    int index;
    const char* caption;
    CategoryItemKind kind;
    bool emphasis;
    const char* tag;
    bool arrow;
  };
  const Expected entries[] = {
      {kSearchEntry, "   Search...", CategoryItemKind::Search, true, "Search", false},
      {kFavoritesEntry, "   Favorite Stations", CategoryItemKind::FavoriteStations, true, "", true},
      {kRecentEntry, "   Recent Stations", CategoryItemKind::RecentStations, true, "", true},
      {kJazzEntry, "   Jazz", CategoryItemKind::Genre, false, "", true},
      {kLiveMixEntry, "   [Live] Mix", CategoryItemKind::Genre, false, "", true},
  };
  for (const Expected& e : entries) {
    EXPECT_EQ(menu.ItemCaption(e.index), e.caption);
    EXPECT_EQ(menu.ItemKind(e.index), e.kind) << e.caption;
    EXPECT_EQ(menu.ItemEmphasis(e.index), e.emphasis) << e.caption;
    EXPECT_EQ(menu.ItemTag(e.index), e.tag) << e.caption;
    EXPECT_EQ(menu.ItemHasArrow(e.index), e.arrow) << e.caption;
  }
  EXPECT_EQ(menu.Title(), "Genre Category");
}

TEST_F(CategoryMenuTest, RowsAndWidthsFollowTheTitleAndTheWidestCaption) {
  OpenMenus();
  frmMnuCategory& menu = Category();
  const int titleHeight = menu.TitleRect().height();
  EXPECT_EQ(menu.TitleRect(), QRect(2, 2, menu.ItemWidth() + 16, titleHeight));
  // Rows are 17 pixels high from titleHeight + 5. For example, with a title 20 high, item 3 starts
  // at 20 + 5 + 2 × 17 = 59.
  EXPECT_EQ(menu.ItemRect(1).top(), titleHeight + 5);
  for (int i = 1; i <= menu.ItemCount(); ++i) {
    EXPECT_EQ(menu.ItemRect(i).left(), 5);
    EXPECT_EQ(menu.ItemRect(i).height(), 17);
    EXPECT_EQ(menu.ItemRect(i).top(), titleHeight + 5 + (i - 1) * 17);
    // The search entry covers the arrow column; the others end where their arrow starts.
    EXPECT_EQ(menu.ItemRect(i).width(), menu.ItemWidth() + (i == kSearchEntry ? 10 : 0));
    EXPECT_EQ(menu.ArrowRect(i).left(), menu.ItemRect(i).right() + 1);
  }
  EXPECT_GE(menu.ItemWidth(), frmMnuCategory::kStartingItemWidth);
  // The window is ItemWidth + 20 wide and titleHeight + 10 + 17 × count high. With a 20-pixel
  // title and six items that is 20 + 10 + 102 = 132.
  EXPECT_EQ(menu.size(), QSize(menu.ItemWidth() + 20, titleHeight + 10 + 17 * menu.ItemCount()));

  // A wide genre widens every item, the title and the window, without limit.
  menu.AddItem(QString(90, u'W'), CategoryItemKind::Genre);
  menu.ResizeForm();
  EXPECT_GT(menu.ItemWidth(), 400);
  EXPECT_EQ(menu.ItemRect(kJazzEntry).width(), menu.ItemWidth());
  EXPECT_EQ(menu.ItemRect(kSearchEntry).width(), menu.ItemWidth() + 10);
  EXPECT_EQ(menu.width(), menu.ItemWidth() + 20);
  EXPECT_EQ(menu.TitleRect().width(), menu.ItemWidth() + 16);
}

TEST_F(CategoryMenuTest, AMarkerAloneLeavesAnInvisibleSlotAndAMessage) {
  OpenMenus();
  frmMnuCategory& menu = Category();
  // "<" on its own is reported as a display error, yet it still counts as item 7 with no arrow. It
  // also keeps its row: item 8 sits two rows, 34 pixels, below item 6.
  menu.AddItem("<", CategoryItemKind::Search);
  ASSERT_EQ(Messages().size(), 1);
  EXPECT_TRUE(Messages()[0].startsWith("An unexpected error occurred while displaying the category menu: "));
  EXPECT_EQ(menu.ItemCount(), 7);
  EXPECT_FALSE(menu.ItemHasArrow(7));
  menu.AddItem("Next", CategoryItemKind::Genre);
  EXPECT_EQ(menu.ItemRect(8).top(), menu.ItemRect(6).top() + 2 * 17);
}

TEST_F(CategoryMenuTest, RestingOnAGenreOpensItsSubGenresBesideIt) {
  OpenMenus();
  // Hovering makes Jazz both hot and lit and starts the half-second sub-menu timer.
  HoverItem(Category(), kJazzEntry);
  EXPECT_EQ(Category().HotIndex(), kJazzEntry);
  EXPECT_EQ(Category().LitIndex(), kJazzEntry);
  EXPECT_TRUE(Category().SubMenuTimerActive());
  EXPECT_FALSE(SubCategory().isVisible());
  // Moving within the entry does not restart the half second.
  QTest::qWait(300);
  MovePointer(Category(), Category().ItemRect(kJazzEntry).center() + QPoint(10, 2));
  // The wait totals 300 + 450 = 750 ms from the hover. If the move at 300 ms had restarted the
  // timer, the sub-menu would need 500 ms more, beyond the 450 allowed.
  ASSERT_TRUE(WaitUntil([&] { return SubCategory().isVisible(); }, 450));

  frmMnuSubCategory& sub = SubCategory();
  EXPECT_EQ(sub.Title(), "Genre SubCategory");
  EXPECT_EQ(sub.CategoryName(), "Jazz");
  EXPECT_EQ(sub.ParentItemIndex(), kJazzEntry);
  ASSERT_EQ(sub.ItemCount(), 2);
  EXPECT_EQ(sub.ItemCaption(1), "   Big Band");
  EXPECT_EQ(sub.ItemCaption(2), "   Smooth");
  EXPECT_TRUE(sub.ItemHasArrow(1));
  // Beside the entry: over the category's right frame by 3 pixels, its first
  // item 1 pixel above the entry.
  EXPECT_EQ(sub.pos(), Category().pos() + QPoint(Category().width() - 3, (kJazzEntry - 1) * 17 - 1));
  EXPECT_EQ(sub.mapToGlobal(sub.ItemRect(1).topLeft()).y(),
            Category().mapToGlobal(Category().ItemRect(kJazzEntry).topLeft()).y() - 1);
}

TEST_F(CategoryMenuTest, LeavingAnEntryDropsItButKeepsItLit) {
  OpenMenus();
  HoverItem(Category(), kRockEntry);
  ASSERT_TRUE(Category().SubMenuTimerActive());
  // Onto the entry's arrow: still hot.
  MovePointer(Category(), Category().ArrowRect(kRockEntry).center());
  EXPECT_EQ(Category().HotIndex(), kRockEntry);
  EXPECT_TRUE(Category().SubMenuTimerActive());
  // Onto the bare margin: dropped, the timer cancelled, the highlight kept.
  MovePointer(Category(), QPoint(2, Category().height() - 2));
  EXPECT_EQ(Category().HotIndex(), 0);
  EXPECT_FALSE(Category().SubMenuTimerActive());
  EXPECT_EQ(Category().LitIndex(), kRockEntry);
  // 600 ms is past the half-second, so a timer that was only stopped, not cancelled, would have
  // opened the sub-menu by now.
  QTest::qWait(600);
  EXPECT_FALSE(SubCategory().isVisible());
  // A press with no hot entry does nothing.
  ClickAt(Category(), QPoint(2, Category().height() - 2));
  EXPECT_FALSE(SubCategory().isVisible());
}

TEST_F(CategoryMenuTest, AGenreWhoseNameStartsWithABracketStaysAGenre) {
  OpenMenus();
  OpenSubMenu(kLiveMixEntry);
  EXPECT_EQ(SubCategory().Title(), "Genre SubCategory");
  EXPECT_EQ(SubCategory().CategoryName(), "[Live] Mix");
  ASSERT_EQ(SubCategory().ItemCount(), 1);
  EXPECT_EQ(SubCategory().ItemCaption(1), "   Sets");
}

TEST_F(CategoryMenuTest, RestingOnTheSearchEntryOnlyHidesTheSubMenu) {
  OpenMenus();
  OpenSubMenu(kJazzEntry);
  HoverItem(Category(), kSearchEntry);
  // Resting on Search hides the sub-menu and empties it, while the category menu stays. No modal
  // window opens, since only a press would choose Search.
  ASSERT_TRUE(WaitUntil([&] { return !SubCategory().isVisible(); }, 1000));
  QTest::qWait(100);
  EXPECT_TRUE(Category().isVisible());
  EXPECT_EQ(SubCategory().ItemCount(), 0);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The two favourites share a name but differ in bitrate. Only the pressed row's bitrate, 128,
// reaches the session and the station request. In station-list mode rows have no arrow and are
// ItemWidth + 10 wide, and resting on one opens no further menu.
TEST_F(CategoryMenuTest, FavouritesOfOneNameChooseTheirOwnBitrate) {
  OpenMenus();
  OpenSubMenu(kFavoritesEntry);
  frmMnuSubCategory& sub = SubCategory();
  EXPECT_EQ(sub.Title(), "Favorite Stations");
  EXPECT_TRUE(sub.StationListMode());
  ASSERT_EQ(sub.ItemCount(), 2);
  EXPECT_EQ(sub.ItemCaption(1), "   Twin FM");
  EXPECT_EQ(sub.ItemCaption(2), "   Twin FM");
  EXPECT_FALSE(sub.ItemHasArrow(1));
  EXPECT_EQ(sub.ItemRect(1).width(), sub.ItemWidth() + 10);
  // Resting on a station changes only its look.
  HoverItem(sub, 2);
  QTest::qWait(600);
  EXPECT_FALSE(Station().isVisible());
  EXPECT_EQ(sub.LitIndex(), 2);

  PressItem(sub, 2);
  EXPECT_EQ(Main().Session().StationName(), "Twin FM");
  EXPECT_EQ(Main().Session().Bitrate(), 128);
  ASSERT_TRUE(PumpUntil([] { return Called("RequestStationURL"); }));
  EXPECT_EQ(LastStationRequest(), std::make_pair(std::string("Twin FM"), 128));
  EXPECT_TRUE(NoMenuVisible());
}

TEST_F(CategoryMenuTest, TheRecentListOpensInStationListMode) {
  OpenMenus();
  OpenSubMenu(kRecentEntry);
  EXPECT_EQ(SubCategory().Title(), "Recent Stations");
  // The recent list has no category name, which is how it differs from a genre's sub-menu.
  EXPECT_EQ(SubCategory().CategoryName(), "");
  ASSERT_EQ(SubCategory().ItemCount(), 1);
  EXPECT_EQ(SubCategory().ItemCaption(1), "   Rock One");
}

TEST_F(CategoryMenuTest, SubMenuWidthsStayWithin170And320) {
  OpenMenus();
  frmMnuSubCategory& sub = SubCategory();
  sub.Reset();
  // After Reset the sub-menu starts at its least width, 170.
  EXPECT_EQ(sub.ItemWidth(), 170);
  sub.SetCategoryName("Jazz");
  sub.AddItem(QString(120, u'W'));
  sub.ResizeForm();
  // A 120-character caption is capped at 320, so the window is 320 + 20 = 340 wide.
  EXPECT_EQ(sub.ItemWidth(), 320);
  EXPECT_EQ(sub.width(), 340);
  EXPECT_EQ(sub.ItemRect(1).width(), 320);
  // In station-list mode the labels cover the arrow column.
  sub.Reset();
  sub.SetCategoryName("");
  // SetRecentList takes names and bitrates in parallel lists. The wide name still caps the item at
  // 320, and its row is 330 because it covers the arrow column.
  sub.SetRecentList({"", QString(120, u'W')}, {0, 64});
  EXPECT_EQ(sub.ItemWidth(), 320);
  EXPECT_EQ(sub.ItemRect(1).width(), 330);
}

TEST_F(CategoryMenuTest, TheSubMenuKeepsItsParentEntryLit) {
  OpenMenus();
  OpenSubMenu(kJazzEntry);
  // On its way the pointer crosses another category entry...
  HoverItem(Category(), kRockEntry);
  EXPECT_EQ(Category().LitIndex(), kRockEntry);
  // ...and once over the sub-menu the entry that opened it is lit again.
  HoverItem(SubCategory(), 1);
  // Over the sub-menu, both lit and hot return to the entry that opened it, whatever entry the
  // pointer crossed on its way.
  EXPECT_EQ(Category().LitIndex(), kJazzEntry);
  EXPECT_EQ(Category().HotIndex(), kJazzEntry);
}

TEST_F(CategoryMenuTest, EscapeClosesOneMenuAtATime) {
  OpenStationMenu();
  // Escape closes only the menu that has it, innermost first. The 100 ms waits let each hide take
  // effect before the next checks.
  QTest::keyClick(Station().List(), Qt::Key_Escape);
  QTest::qWait(100);
  EXPECT_FALSE(Station().isVisible());
  EXPECT_TRUE(SubCategory().isVisible());
  EXPECT_TRUE(Category().isVisible());
  QTest::keyClick(&SubCategory(), Qt::Key_Escape);
  QTest::qWait(100);
  EXPECT_FALSE(SubCategory().isVisible());
  EXPECT_TRUE(Category().isVisible());
  QTest::keyClick(&Category(), Qt::Key_Escape);
  EXPECT_TRUE(WaitUntil([&] { return NoMenuVisible(); }));
}

TEST_F(CategoryMenuTest, TheKeyboardMovesTheHotRowAndEnterChooses) {
  OpenMenus();
  QTest::keyClick(&Category(), Qt::Key_Down);
  // Down from no hot row makes row 1 hot.
  EXPECT_EQ(Category().HotIndex(), 1);
  QTest::keyClick(&Category(), Qt::Key_Up);
  EXPECT_EQ(Category().HotIndex(), 6) << "Up from the first entry wraps to the last";
  QTest::keyClick(&Category(), Qt::Key_Down);
  QTest::keyClick(&Category(), Qt::Key_Down);
  // From row 6, Down wraps to 1 and then moves to 2, so two presses reach kFavoritesEntry. Down
  // wraps just as Up does.
  EXPECT_EQ(Category().HotIndex(), kFavoritesEntry);
  EXPECT_EQ(Category().LitIndex(), kFavoritesEntry);
  EXPECT_FALSE(Category().SubMenuTimerActive()) << "the keyboard opens a sub-menu only when asked";
  QTest::keyClick(&Category(), Qt::Key_Right);
  ASSERT_TRUE(WaitUntil([&] { return SubCategory().isVisible(); }));
  QTest::keyClick(&SubCategory(), Qt::Key_Down);
  QTest::keyClick(&SubCategory(), Qt::Key_Down);
  // Two Downs in the sub-menu reach the second favourite, so Return chooses the 128 bitrate, as a
  // press would.
  QTest::keyClick(&SubCategory(), Qt::Key_Return);
  EXPECT_EQ(Main().Session().Bitrate(), 128);
  ASSERT_TRUE(PumpUntil([] { return Called("RequestStationURL"); }));
  EXPECT_TRUE(NoMenuVisible());
}

TEST_F(CategoryMenuTest, ActivatingAnotherWindowClosesTheMenusAndTheMainWindowEndsThem) {
  OpenMenus();
  Main().activateWindow();
  // The category menu closed the chain and raised AllClosed; the main window
  // then ends the menus.
  ASSERT_TRUE(PumpUntil([&] { return !Main().Menus().m_frmMnuCategory && !Main().Menus().mnuCategory; }));
  EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(CategoryMenuTest, ActivatingAnotherWindowFromTheStationMenuHidesAllThree) {
  OpenStationMenu();
  ASSERT_TRUE(WaitUntil([&] { return Station().isActiveWindow(); }));
  Main().activateWindow();
  ASSERT_TRUE(PumpUntil([&] { return NoMenuVisible(); }));
  EXPECT_TRUE(Messages().isEmpty());
  // Opening the menus again starts from fresh windows.
  OpenMenus();
  // The six items show that the reopened menus were built anew rather than reused, since items
  // added earlier would otherwise remain.
  EXPECT_EQ(Category().ItemCount(), 6);
}

}  // namespace
}  // namespace player
