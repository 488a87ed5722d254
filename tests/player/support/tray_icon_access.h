// Where the notification-area icon sits on a real X server, for the tests
// that run a tray host: the icon is in the host's panel once it has a size.
#pragma once

#include "player/tray/frmSysTray.h"

#include <QRect>

namespace player {

class frmSysTrayTestAccess {
 public:
  explicit frmSysTrayTestAccess(frmSysTray& tray) : t(tray) {}
  QRect IconGeometry() const { return t.m_trayIcon.geometry(); }

 private:
  frmSysTray& t;
};

}  // namespace player
