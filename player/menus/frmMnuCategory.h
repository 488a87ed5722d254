// frmMnuCategory: the first level of the station menus. The main window fills
// it with the search entry, the favourite and recent station entries (each
// only when its list is not empty) and one entry per genre. Resting on an
// entry for half a second, or pressing it, opens the sub-category menu beside
// it; the search entry hides the menus and opens the station search dialog.
// Its controller is the main window's mnuCategory.
#pragma once

#include "player/menus/menu_item_window.h"

namespace player {

class frmMnuSubCategory;

// What an entry of the category menu stands for. The caller says it: a genre
// whose name starts with "[" or "<" is still a genre.
enum class CategoryItemKind { Genre, Search, FavoriteStations, RecentStations };

class frmMnuCategory : public MenuItemWindow {
  Q_OBJECT

 public:
  // The marked entries' texts; the marker characters (the first and the last
  // character) are removed from the caption.
  static constexpr char kSearchEntry[] = "<Search...>";
  static constexpr char kFavoriteStationsEntry[] = "[Favorite Stations]";
  static constexpr char kRecentStationsEntry[] = "[Recent Stations]";
  static constexpr qint32 kStartingItemWidth = 150;

  explicit frmMnuCategory(StationMenuChain& menus);
  ~frmMnuCategory() override;

  // Appends one entry. A marked kind (search, favourites, recent) loses the
  // text's first and last character and is shown emphasised; the search entry
  // has no arrow. A genre is shown as given.
  void AddItem(const QString& strItem, CategoryItemKind kind);

  CategoryItemKind ItemKind(qint32 Index) const;
  // "Search" for the search entry, "" for the others.
  QString ItemTag(qint32 Index) const;

  // Reset, ResizeForm and SetItemIndex come from MenuItemWindow.

 protected:
  classMenu* Controller() const override;
  void ActOnHotItem() override;
  void OpenHotItem() override;
  void tmrSubMenu_Timer() override;

 private:
  // Hides the open sub-menus and empties the sub-category menu for the hot item.
  frmMnuSubCategory& ResetSubMenu();
  void FillSubMenu(frmMnuSubCategory& subMenu, qint32 hotIndex);
  void ShowSearchWindow();

  QList<CategoryItemKind> m_Kinds;
  bool m_bSubMenuShown = false;
};

}  // namespace player
