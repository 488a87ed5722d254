/*
 * Fills and drives the genre category menu. Each item's slot stores its CategoryItemKind, and the
 * hot item's kind decides what opens. Genre, favorite and recent items open the sub-category
 * window beside the hot item, refilled from the session's store each time. The Search item hides
 * the menus and opens the search dialog later, from the event loop. The controller is the chain's
 * mnuCategory, and failures are reported with the category-menu or search-window prefix.
 */
#include "player/menus/frmMnuCategory.h"

#include "player/dialogs/frmSearch.h"
#include "player/menus/class_menu.h"
#include "player/menus/frmMnuSubCategory.h"
#include "player/menus/station_menu_chain.h"
#include "player/session/station_session.h"
#include "player/window_helpers.h"
#include "store/options/class_options.h"

#include <QPointer>
#include <QTimer>

namespace player {

namespace {

constexpr char kCategoryMenuError[] = "An unexpected error occurred while displaying the category menu: ";
constexpr char kSearchWindowError[] = "An unexpected error occurred while displaying the Search window: ";
constexpr char kSearchTag[] = "Search";

// Throws kObjectNotSet when the chain has no sub-category window, so callers only ever get a real
// reference.
frmMnuSubCategory& SubCategoryWindow(const StationMenuChain& menus) {
  if (!menus.m_frmMnuSubCategory) throw ProgramError(kObjectNotSet);
  return *menus.m_frmMnuSubCategory;
}

// Opens the search dialog over the main window once the menus' own calls have
// returned: the dialog's choice closes the menus, and nothing of them may be
// on the call stack when they go.
void OpenSearchDialogSoon(StationMenuChain& menus) {
  QWidget* owner = &menus.Owner();
  // menus is captured by reference and must still exist when the timer fires; with owner as the
  // context, the call is dropped if owner is destroyed first.
  QTimer::singleShot(0, owner, [&menus, owner] {
    ReportFailures(
        owner,
        [&menus, owner] {
          // A QPointer, because exec runs a nested loop during which the dialog may be deleted;
          // deleteLater is called only if it survived.
          QPointer<frmSearch> dialog = new frmSearch(menus, owner);
          dialog->exec();
          if (dialog) dialog->deleteLater();
        },
        kSearchWindowError);
  });
}

}  // namespace

frmMnuCategory::frmMnuCategory(StationMenuChain& menus)
    : MenuItemWindow(menus, QStringLiteral("Genre Category"), kStartingItemWidth, kCategoryMenuError) {
  setObjectName(QStringLiteral("frmMnuCategory"));
}

frmMnuCategory::~frmMnuCategory() = default;

void frmMnuCategory::AddItem(const QString& strItem, CategoryItemKind kind) {
  Report([&] {
    // The kind is kept in the slot as an int and read back by ItemKind.
    const qint32 index = AppendSlot(static_cast<int>(kind));
    QString text = strItem;
    const bool marked = kind != CategoryItemKind::Genre;
    if (marked) {
      // The marker characters go: the first and the last, whatever it is. A
      // text that is only a marker leaves an empty, invisible slot.
      if (text.size() < 2) throw ProgramError("Invalid procedure call or argument");
      // "[Favorites]" becomes "Favorites"; a two-character text becomes empty, and a shorter one
      // throws above.
      text = text.mid(1).chopped(1);
    }
    // Three spaces indent every caption; every kind other than Genre is passed as marked, and
    // Search is flagged separately.
    PlaceItem(index, QStringLiteral("   ") + text, marked, kind == CategoryItemKind::Search, kCaptionMargin, 0);
  });
}

CategoryItemKind frmMnuCategory::ItemKind(qint32 Index) const {
  return static_cast<CategoryItemKind>(Item(Index).kind);
}

QString frmMnuCategory::ItemTag(qint32 Index) const {
  return ItemKind(Index) == CategoryItemKind::Search ? QString::fromLatin1(kSearchTag) : QString();
}

classMenu* frmMnuCategory::Controller() const { return m_Menus.mnuCategory.data(); }

void frmMnuCategory::ActOnHotItem() {
  // An index of 0 or below means there is no hot item.
  if (m_lHotIndex <= 0) return;
  if (ItemKind(m_lHotIndex) == CategoryItemKind::Search) {
    ReportFailures(this, [this] { ShowSearchWindow(); }, kSearchWindowError);
  } else {
    // Non-search items open the sub-menu at once instead of waiting for tmrSubMenu.
    tmrSubMenu_Timer();
  }
}

void frmMnuCategory::OpenHotItem() {
  // Unlike ActOnHotItem, this never opens the search dialog.
  if (m_lHotIndex > 0 && ItemKind(m_lHotIndex) != CategoryItemKind::Search) tmrSubMenu_Timer();
}

void frmMnuCategory::tmrSubMenu_Timer() {
  // Stopping the timer first means a direct call is not followed by a second, timed open.
  tmrSubMenu.stop();
  frmMnuSubCategory& subMenu = ResetSubMenu();
  // For Search the sub-menu is still reset, so it is left empty and hidden.
  if (ItemKind(m_lHotIndex) == CategoryItemKind::Search) return;
  FillSubMenu(subMenu, m_lHotIndex);
  subMenu.ResizeForm();
  // m_bSubMenuShown is never cleared here, so Adopt runs only the first time.
  if (!m_bSubMenuShown) {
    m_bSubMenuShown = true;
    Adopt(subMenu);
  }
  ShowSubMenuBesideHotItem();
}

frmMnuSubCategory& frmMnuCategory::ResetSubMenu() {
  // Every child menu and its subtree is hidden before the sub-menu's contents change.
  ControllerOrFail().HideAllSubMenu();
  frmMnuSubCategory& subMenu = SubCategoryWindow(m_Menus);
  subMenu.SetParentItemIndex(m_lHotIndex);
  subMenu.Reset();
  return subMenu;
}

void frmMnuCategory::FillSubMenu(frmMnuSubCategory& subMenu, qint32 hotIndex) {
  QStringList names;
  QList<qint32> bitrates;
  switch (ItemKind(hotIndex)) {
    case CategoryItemKind::FavoriteStations: {
      subMenu.SetTitle(QStringLiteral("Favorite Stations"));
      subMenu.SetCategoryName(QString());
      // The store fills presets too, but they are discarded.
      QList<qint16> presets;  // not shown in the menu
      m_Menus.Session().Store().GetFavoriteList(names, bitrates, presets);
      subMenu.SetFavoriteList(names, bitrates);
      break;
    }
    case CategoryItemKind::RecentStations:
      subMenu.SetTitle(QStringLiteral("Recent Stations"));
      subMenu.SetCategoryName(QString());
      m_Menus.Session().Store().GetRecentList(names, bitrates);
      subMenu.SetRecentList(names, bitrates);
      break;
    case CategoryItemKind::Genre:
    case CategoryItemKind::Search: {
      const QString genre = HotItemText();
      subMenu.SetTitle(QStringLiteral("Genre SubCategory"));
      subMenu.SetCategoryName(genre);
      QStringList subGenres;
      m_Menus.Session().Store().GetSubGenres(genre, subGenres);
      // The loop starts at 1, so element 0 of the store's sub-genre list is never added.
      for (qint32 i = 1; i <= ArrayUpperBound(subGenres); ++i) subMenu.AddItem(subGenres[i]);
      break;
    }
  }
}

void frmMnuCategory::ShowSearchWindow() {
  if (m_lHotIndex <= 0) return;
  // Resetting hides the child menus and empties the sub-menu before this menu hides itself.
  ResetSubMenu();
  // The menus are all hidden now; they stay loaded.
  ControllerOrFail().Hide();
  OpenSearchDialogSoon(m_Menus);
}

}  // namespace player
