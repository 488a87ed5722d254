/*
 * Builds the second-level menu on MenuItemWindow, filling its items either from a favourite or
 * recent station list or from sub-genre names, and acting on the hot item according to
 * StationListMode. In station-list mode, a press sends the stored name and bitrate at the hot
 * index to the chain's ChooseStation. In genre mode, the rest timer or a press asks the session's
 * store for the hot sub-genre's stations and hides the open sub-menus. It then feeds the station
 * menu through its setters, Reset, AddItem and ResizeForm, and shows it beside the hot item.
 */
#include "player/menus/frmMnuSubCategory.h"

#include "player/menus/class_menu.h"
#include "player/menus/frmMnuCategory.h"
#include "player/menus/frmMnuStation.h"
#include "player/menus/station_menu_chain.h"
#include "player/session/station_session.h"
#include "player/window_helpers.h"
#include "store/options/class_options.h"

#include <algorithm>

namespace player {

namespace {

constexpr char kSubCategoryMenuError[] = "An unexpected error occurred while displaying the sub-category menu: ";

}  // namespace

frmMnuSubCategory::frmMnuSubCategory(StationMenuChain& menus)
    : MenuItemWindow(menus, QStringLiteral("Genre SubCategory"), kStartingItemWidth, kSubCategoryMenuError) {
  setObjectName(QStringLiteral("frmMnuSubCategory"));
}

frmMnuSubCategory::~frmMnuSubCategory() = default;

void frmMnuSubCategory::SetTitle(const QString& strTitle) {
  Report([&] { SetTitleText(strTitle); });
}

void frmMnuSubCategory::SetParentItemIndex(qint32 Index) { m_lParentItemIndex = Index; }

void frmMnuSubCategory::SetCategoryName(const QString& strName) { m_strCategoryName = strName; }

void frmMnuSubCategory::SetFavoriteList(const QStringList& strStationNames, const QList<qint32>& lBitrates) {
  // Favourites and recent stations take the same path; which mode applies comes from the category
  // name, which is set separately.
  SetStationList(strStationNames, lBitrates);
}

void frmMnuSubCategory::SetRecentList(const QStringList& strStationNames, const QList<qint32>& lBitrates) {
  SetStationList(strStationNames, lBitrates);
}

void frmMnuSubCategory::SetStationList(const QStringList& strStationNames, const QList<qint32>& lBitrates) {
  Report([&] {
    m_strStationNames = strStationNames;
    m_lBitrates = lBitrates;
    // The loop starts at 1 so that item i shows name i, the same index ChooseHotStation reads.
    for (qint32 i = 1; i <= ArrayUpperBound(m_strStationNames); ++i) AddItem(m_strStationNames[i]);
  });
}

void frmMnuSubCategory::AddItem(const QString& strItem) {
  Report([&] {
    // AppendSlot returns the new item's 1-based index.
    const qint32 index = AppendSlot(0);
    // Stations of a list show no arrow: their labels cover the arrow column.
    const bool stationList = StationListMode();
    // HotItemText trims the three leading spaces when the caption is read back. A wide station
    // item's label covers the arrow column, and the caption width is capped at kMaxItemWidth, 320.
    PlaceItem(index, QStringLiteral("   ") + strItem, false, stationList, stationList ? 0 : kCaptionMargin,
              kMaxItemWidth);
  });
}

classMenu* frmMnuSubCategory::Controller() const { return m_Menus.mnuSubCategory.data(); }

bool frmMnuSubCategory::ArrowKeepsItemHot() const { return !StationListMode(); }

void frmMnuSubCategory::AfterItemActivation() {
  // The category entry that opened this menu stays lit, whatever the pointer
  // crossed on its way here.
  if (m_Menus.m_frmMnuCategory) m_Menus.m_frmMnuCategory->SetItemIndex(m_lParentItemIndex);
}

void frmMnuSubCategory::ActOnHotItem() {
  // A hot index of 0 means no item is hot.
  if (m_lHotIndex <= 0) return;
  if (StationListMode()) {
    ChooseHotStation();
  } else {
    tmrSubMenu_Timer();
  }
}

void frmMnuSubCategory::OpenHotItem() {
  if (m_lHotIndex > 0 && !StationListMode()) tmrSubMenu_Timer();
}

void frmMnuSubCategory::ChooseHotStation() {
  // The hot item must not lie past the end of either list.
  if (m_lHotIndex > ArrayUpperBound(m_strStationNames) || m_lHotIndex > ArrayUpperBound(m_lBitrates)) {
    throw ProgramError("Subscript out of range");
  }
  if (!m_Menus.mnuStation) throw ProgramError(kObjectNotSet);
  // The station menu's controller closes every menu and raises the choice.
  m_Menus.ChooseStation(m_strStationNames[m_lHotIndex], m_lBitrates[m_lHotIndex]);
}

void frmMnuSubCategory::tmrSubMenu_Timer() {
  // The timer is stopped so that a press and a pending timeout do not both open the station menu.
  tmrSubMenu.stop();
  if (StationListMode()) return;
  const QString subGenre = HotItemText();
  if (!m_Menus.Session().HasStore() || !m_Menus.m_frmMnuStation) throw ProgramError(kObjectNotSet);
  QStringList names;
  QList<qint32> bitrates;
  m_Menus.Session().Store().GetStations(m_strCategoryName, subGenre, names, bitrates);
  // Sub-menus already open, such as the station menu of another sub-genre, are hidden before it is
  // refilled.
  ControllerOrFail().HideAllSubMenu();
  frmMnuStation& stationMenu = *m_Menus.m_frmMnuStation;
  stationMenu.SetParentItemIndex(m_lHotIndex);
  stationMenu.SetCategoryName(m_strCategoryName);
  stationMenu.SetSubCategoryName(subGenre);
  stationMenu.Reset();
  // Only stations present in both lists are added.
  const qint32 count = std::min(ArrayUpperBound(names), ArrayUpperBound(bitrates));
  for (qint32 i = 1; i <= count; ++i) stationMenu.AddItem(names[i], bitrates[i]);
  stationMenu.ResizeForm();
  // The station menu is adopted as a child only the first time it is opened from here.
  if (!m_bSubMenuShown) {
    m_bSubMenuShown = true;
    Adopt(stationMenu);
  }
  ShowSubMenuBesideHotItem();
}

}  // namespace player
