// The program: the start-up check opens the main window or shows its notice;
// the program ends when the main window has unloaded or the notice closes.
#include "player/engine_client/qt_host_loop.h"
#include "player/main_window/frmMain.h"
#include "player/startup/frmSetupVerification.h"
#include "player/startup/startup_preload.h"

#include <QApplication>
#include <QPointer>
#include <QStringList>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  // The station menus and the saved window position need absolute screen
  // positions, which only X11 gives a program: under a Wayland desktop the
  // program runs through Xwayland unless the user chose a platform.
  if (!std::getenv("QT_QPA_PLATFORM") && std::getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "xcb", 1);
  // The toolkit removes DESKTOP_STARTUP_ID from the environment as it starts,
  // while the work below reads the environment on a thread of its own. As the
  // last entry, its removal moves no other entry from under that reader.
  if (const char* startupId = std::getenv("DESKTOP_STARTUP_ID")) {
    const std::string id = startupId;
    unsetenv("DESKTOP_STARTUP_ID");
    setenv("DESKTOP_STARTUP_ID", id.c_str(), 1);
  }
  // The work that needs no window starts at once and goes on beside the
  // toolkit's start and the windows' making.
  player::StartupPreload preload;
  QApplication app(argc, argv);
  const player::StartupPreload::ApplicationWork applicationWork = preload.ApplicationStarted();
  app.setApplicationName(QStringLiteral("Tolvarine"));
  // Notices and dialogs come and go while the main window may be hidden in
  // the notification area: only the main window's unload ends the program.
  app.setQuitOnLastWindowClosed(false);
  player::InstallQtHostLoop();

  // The command line as one text: a station file's path (spaces included).
  QStringList arguments = app.arguments();
  arguments.removeFirst();
  const QString commandLine = arguments.join(QLatin1Char(' '));

  auto* check = new player::frmSetupVerification([&preload] { return preload.CheckPlayback(); });
  try {
    check->Form_Load(commandLine);
  } catch (...) {
    return 1;
  }
  QPointer<player::frmMain> main = check->MainWindow();
  if (main) {
    QObject::connect(main, &player::frmMain::Unloading, &app, &QApplication::quit, Qt::QueuedConnection);
  } else {
    // The notice is the only window: closing it, or its link, ends the program.
    QObject::connect(check, &QObject::destroyed, &app, &QApplication::quit, Qt::QueuedConnection);
  }
  return app.exec();
}
