// The station menus while they are open: the three menu windows, each with
// the controller that drives it (category -> sub-category -> station), the
// window that owns them and the station session their choices go to. The
// main window opens and closes the chain; the menu windows reach one another
// and the session through it.
#pragma once

#include "player/menus/class_menu.h"
#include "player/menus/frmMnuCategory.h"
#include "player/menus/frmMnuStation.h"
#include "player/menus/frmMnuSubCategory.h"

#include <QPointer>
#include <QString>

class QWidget;

namespace player {

class StationSession;

class StationMenuChain {
 public:
  StationMenuChain(QWidget& owner, StationSession& session) : owner_(owner), session_(session) {}
  StationMenuChain(const StationMenuChain&) = delete;
  StationMenuChain& operator=(const StationMenuChain&) = delete;

  QWidget& Owner() const { return owner_; }
  StationSession& Session() const { return session_; }

  // Present while the menus are open.
  QPointer<classMenu> mnuCategory;
  QPointer<classMenu> mnuSubCategory;
  QPointer<classMenu> mnuStation;
  QPointer<frmMnuCategory> m_frmMnuCategory;
  QPointer<frmMnuSubCategory> m_frmMnuSubCategory;
  QPointer<frmMnuStation> m_frmMnuStation;

  // Chooses a station from a menu or the search: the session takes it, and
  // the station menu's controller closes the menus and raises the choice, or
  // without open menus the session has it tuned in at once.
  void ChooseStation(const QString& name, qint32 bitrate) const;

 private:
  QWidget& owner_;
  StationSession& session_;
};

}  // namespace player
