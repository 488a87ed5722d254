#include "player/menus/station_menu_chain.h"

#include "player/menus/class_menu.h"
#include "player/session/station_session.h"

namespace player {

// The session takes the choice first. The station menu's controller, when open, acts on it;
// otherwise tuning is requested directly.
void StationMenuChain::ChooseStation(const QString& name, qint32 bitrate) const {
  session_.ChooseStation(name, bitrate);
  if (mnuStation) {
    mnuStation->SelectItem();
  } else {
    session_.RequestTuning();
  }
}

}  // namespace player
