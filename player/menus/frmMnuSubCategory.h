// frmMnuSubCategory: the second level of the station menus, in one of two
// modes chosen by its category name:
// - genre mode (a genre is set): the sub-genres of the genre, each with an
//   arrow; resting on one for half a second, or pressing it, fills and opens
//   the station menu beside it;
// - station-list mode (no genre): the favourite or recent stations by name;
//   pressing one chooses that station through the main window's mnuStation.
// Its controller is the main window's mnuSubCategory.
#pragma once

#include "player/menus/menu_item_window.h"

#include <QList>
#include <QStringList>

namespace player {

class frmMnuSubCategory : public MenuItemWindow {
  Q_OBJECT

 public:
  static constexpr qint32 kStartingItemWidth = 170;
  static constexpr qint32 kMaxItemWidth = 320;

  explicit frmMnuSubCategory(StationMenuChain& menus);
  ~frmMnuSubCategory() override;

  void SetTitle(const QString& strTitle);
  void SetParentItemIndex(qint32 Index);
  // An empty name switches to station-list mode.
  void SetCategoryName(const QString& strName);
  // Keep the stations (one-based lists: element 0 stays empty) and add their
  // names as items.
  void SetFavoriteList(const QStringList& strStationNames, const QList<qint32>& lBitrates);
  void SetRecentList(const QStringList& strStationNames, const QList<qint32>& lBitrates);
  // Appends one item, shown as given.
  void AddItem(const QString& strItem);

  // Reset, ResizeForm and SetItemIndex come from MenuItemWindow.

  qint32 ParentItemIndex() const { return m_lParentItemIndex; }
  QString CategoryName() const { return m_strCategoryName; }
  bool StationListMode() const { return m_strCategoryName.isEmpty(); }

 protected:
  classMenu* Controller() const override;
  void ActOnHotItem() override;
  void OpenHotItem() override;
  void tmrSubMenu_Timer() override;
  void AfterItemActivation() override;
  bool ArrowKeepsItemHot() const override;
  bool LeftClosesMenu() const override { return true; }

 private:
  void SetStationList(const QStringList& strStationNames, const QList<qint32>& lBitrates);
  void ChooseHotStation();

  qint32 m_lParentItemIndex = 0;
  QString m_strCategoryName;
  QStringList m_strStationNames;
  QList<qint32> m_lBitrates;
  bool m_bSubMenuShown = false;
};

}  // namespace player
