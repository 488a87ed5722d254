#include "tests/player/dialogs/window_placement_screen.h"

#include "engine/application/application_interface.h"
#include "player/dialogs/frmAddArtist.h"
#include "player/dialogs/frmCheckingUpdates.h"
#include "player/dialogs/frmConfigureFavoriteStations.h"
#include "player/dialogs/frmConfigureRestrictions.h"
#include "player/dialogs/frmGoBack.h"
#include "player/dialogs/frmOptions.h"
#include "player/dialogs/frmSearch.h"
#include "player/dialogs/frmStationRefresh.h"
#include "player/main_window/main_window_link.h"
#include "player/startup/frmSetupVerification.h"
#include "store/options/class_options.h"
#include "tests/player/support/screenshot_folder.h"
#include "tests/player/support/tray_icon_access.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <optional>

namespace player {
namespace {

namespace ts = tolvarine_stream;

// How far the centre of a window's inside may lie from the centre of what it
// opens over: half a title bar, since the frame is centred, and the title bar
// is not known before a window's first frame is drawn.
constexpr int kCentreTolerance = 16;

template <class Window>
Window* Shown() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (auto* found = qobject_cast<Window*>(window); found && found->isVisible()) return found;
  }
  return nullptr;
}

QRect ScreenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

}  // namespace

void WindowPlacementScreenFixture::SetUp() {
  ASSERT_TRUE(x_.StartWithWindowManager(desktop_.screen)) << "Xvfb or its window manager did not start";
  // A panel across the bottom of the screen that keeps its place free of
  // windows, as a desktop's has it.
  if (desktop_.trayHost) {
    x_.Run({"trayer", "--edge", "bottom", "--SetDockType", "true", "--SetPartialStrut", "true", "--transparent",
            "false", "--tint", "0x3c3f44"});
  }
  MainWindowFixture::SetUp();
}

void WindowPlacementScreenFixture::TearDown() {
  MainWindowFixture::TearDown();
  x_.Stop();
}

// Waits until the window is drawn, then keeps where its inside is and a
// picture of the whole screen. (The frame the window manager draws around
// a window is known to the program only later, and not always rightly.)
WindowPlacementScreenFixture::Seen WindowPlacementScreenFixture::Look(QWidget& window, const std::string& name) const {
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&window)) << name;
  Pump(300);
  EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(
      ScreenshotFolder(QString::fromLatin1(desktop_.name)) + QString::fromStdString(name) + ".png"))
      << name;
  return {name, window.geometry()};
}

void WindowPlacementScreenFixture::ExpectCentredOver(const Seen& seen, const QRect& area, const char* what) {
  const QPoint offset = seen.inside.center() - area.center();
  EXPECT_LE(offset.manhattanLength(), kCentreTolerance)
      << seen.name << " is not centred over " << what << ": inside at " << seen.inside.x() << "," << seen.inside.y()
      << " " << seen.inside.width() << "x" << seen.inside.height() << ", " << what << " at " << area.x() << ","
      << area.y() << " " << area.width() << "x" << area.height();
  EXPECT_TRUE(ScreenArea().contains(seen.inside)) << seen.name << " leaves the screen";
}

// Opens each dialog of the main window where it is now, and those the
// options open; `where` ends the screenshots' names.
void WindowPlacementScreenFixture::ExpectDialogsCentredOverTheMainWindow(const std::string& where) {
  const QRect main = Main().geometry();
  {
    frmOptions options(MakeMainWindowLink(Main()), &Main());
    options.show();
    const Seen seenOptions = Look(options, "options" + where);
    ExpectCentredOver(seenOptions, main, "the main window");
    frmConfigureFavoriteStations favorites(&options);
    favorites.show();
    ExpectCentredOver(Look(favorites, "favorites" + where), seenOptions.inside, "the options");
    favorites.close();
    frmConfigureRestrictions restrictions(&options);
    restrictions.show();
    const Seen seenRestrictions = Look(restrictions, "restrictions" + where);
    ExpectCentredOver(seenRestrictions, seenOptions.inside, "the options");
    frmAddArtist addArtist(&restrictions);
    addArtist.show();
    ExpectCentredOver(Look(addArtist, "add_artist" + where), seenRestrictions.inside, "the restrictions");
  }
  {
    frmGoBack cached(MakeMainWindowLink(Main()), &Main());
    cached.show();
    ExpectCentredOver(Look(cached, "cached_tracks" + where), main, "the main window");
  }
  {
    frmSearch search(Main().Menus(), &Main());
    search.show();
    ExpectCentredOver(Look(search, "search" + where), main, "the main window");
  }
  {
    frmStationRefresh later(&Main());
    later.show();
    ExpectCentredOver(Look(later, "catalog_update" + where), main, "the main window");
    later.hide();
  }
}

void WindowPlacementScreenFixture::ExpectEveryWindowCentred() {
  if (desktop_.trayHost) {
    ASSERT_TRUE(PumpUntil([] { return frmSysTray::NotificationAreaAvailable(); })) << "no notification host";
  }
  // The first start: no saved position, and a catalog update to fetch.
  QString updateFile;
  {
    auto store = OpenStore();
    updateFile = store->WorkingDirectory() + "menuupdate.txt";
  }
  fake_engine::SetMenuAnswer("/stationmenu/update.txt", 12000);
  std::optional<Seen> checking;
  std::optional<Seen> refresh;
  fake_engine::SetCallHook([&](const fake_engine::Entry& call) {
    if (call.name == "GetMenuInfo") {
      if (auto* notice = Shown<frmCheckingUpdates>()) checking = Look(*notice, "power_on_checking");
    }
    if (call.name != "DownloadMenuUpdate") return;
    QTimer::singleShot(0, [&] {
      if (auto* dialog = Shown<frmStationRefresh>()) refresh = Look(*dialog, "power_on_catalog_update");
      QFile file(updateFile);
      if (file.open(QIODevice::WriteOnly))
        file.write("~::~Begin Date~::~\r\n2005-06-01 10:20:30\r\n~::~End Date~::~\r\n~::~Begin Menu~::~\r\n"
                   "Jazz~::~Smooth\r\n~::~End Menu~::~\r\n~::~Begin Stations~::~\r\n"
                   "Smooth FM~::~64~::~Jazz~::~Smooth\r\n~::~End Stations~::~\r\n");
      file.close();
      fake_engine::Raise(ts::kOnMenuUpdateComplete, {updateFile.toStdString()});
    });
  });
  ASSERT_TRUE(LoadMainWindow());
  fake_engine::SetCallHook(nullptr);
  ASSERT_TRUE(checking) << "the checking notice was not seen";
  ASSERT_TRUE(refresh) << "the catalog update window was not seen";
  ExpectCentredOver(*checking, ScreenArea(), "the screen");
  ExpectCentredOver(*refresh, ScreenArea(), "the screen");
  ExpectCentredOver(Look(Main(), "power_on_main_window"), ScreenArea(), "the screen");
  EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
  // The icon sits in the panel from here on: a top-level window of the
  // program's own, though the window manager does not frame it.
  if (desktop_.trayHost) {
    frmSysTrayTestAccess tray(*Main().SysTray);
    ASSERT_TRUE(PumpUntil([&] { return tray.IconGeometry().width() > 0; })) << "the icon was not embedded";
  }

  // Later, with the main window where it came up and wherever the user put
  // it, each dialog opens over it.
  ExpectDialogsCentredOverTheMainWindow("_main_centred");
  Main().move(244, 150);
  ASSERT_TRUE(PumpUntil([&] { return Main().geometry().topLeft() == QPoint(244, 150); }));
  ExpectDialogsCentredOverTheMainWindow("_main_moved");

  // Near the screen's corner a dialog still opens whole on the screen.
  const QPoint corner = ScreenArea().bottomRight() - QPoint(Main().width() - 1, Main().height() - 1);
  Main().move(corner);
  ASSERT_TRUE(PumpUntil([&] { return Main().geometry().topLeft() == corner; }));
  {
    frmOptions options(MakeMainWindowLink(Main()), &Main());
    options.show();
    const Seen seen = Look(options, "options_main_in_corner");
    EXPECT_TRUE(ScreenArea().contains(seen.inside)) << "the options leave the screen";
  }

  // The start-up notice comes when there is no main window to open.
  frmSetupVerification notice([] { return mediaplayer::PlaybackSupport{"8,1,22,0", {"a WMA decoder"}}; });
  notice.setAttribute(Qt::WA_DeleteOnClose, false);
  notice.Form_Load(QString());
  ExpectCentredOver(Look(notice, "setup_verification"), ScreenArea(), "the screen");
}

}  // namespace player
