// What the placement tests on a real X server (Xvfb) share: a desktop with a
// window manager (openbox), and with a notification area in a panel (trayer)
// when asked for, all started and stopped here, and the walk through every
// window without a saved position of its own. Each desktop runs in a test
// program of its own: the program's one Qt connection stays with its first X
// server. Screenshots are kept in the build folder (screenshots/<desktop>/).
#pragma once

#include "tests/player/support/main_window_fixture.h"
#include "tests/player/support/xvfb_session.h"

#include <QRect>

#include <string>

class QWidget;

namespace player {

struct Desktop {
  const char* name;    // also the screenshots' folder
  const char* screen;  // Xvfb's screen, "1024x768x24"
  bool trayHost;
};

class WindowPlacementScreenFixture : public MainWindowFixture {
 protected:
  explicit WindowPlacementScreenFixture(Desktop desktop) : desktop_(desktop) {}
  void SetUp() override;
  void TearDown() override;

  // At the first power-on the catalog notices and then the main window come
  // up in the middle of the screen; later each dialog opens over the main
  // window (or over the dialog that opened it), with the main window where
  // it came up and elsewhere, and the start-up notice, which has no main
  // window, over the screen.
  void ExpectEveryWindowCentred();

 private:
  // Where a window's inside ended up.
  struct Seen {
    std::string name;
    QRect inside;
  };

  Seen Look(QWidget& window, const std::string& name) const;
  static void ExpectCentredOver(const Seen& seen, const QRect& area, const char* what);
  void ExpectDialogsCentredOverTheMainWindow(const std::string& where);

  Desktop desktop_;
  XvfbSession x_;
};

}  // namespace player
