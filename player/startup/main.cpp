// The program: the start-up check opens the main window or shows its notice;
// the program ends when the main window has unloaded or the notice closes.
// TERM, HUP, INT and the desktop session's end close the main window as its
// close button does; a display that is not there, or goes away, ends the
// program at once.
#include "player/engine_client/qt_host_loop.h"
#include "player/main_window/frmMain.h"
#include "player/startup/display_check.h"
#include "player/startup/display_loss.h"
#include "player/startup/frmSetupVerification.h"
#include "player/startup/program_end.h"
#include "player/startup/startup_preload.h"
#include "player/startup/termination_signals.h"

#include <QApplication>
#include <QStringList>

#include <cstdlib>
#include <optional>
#include <string>

int main(int argc, char** argv) {
  // The station menus and the saved window position need absolute screen
  // positions, which only X11 gives a program: under a Wayland desktop the
  // program runs through Xwayland unless the user chose a platform.
  if (!std::getenv("QT_QPA_PLATFORM") && std::getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "xcb", 1);
  // Without its display the program says so in one line, before it makes
  // anything; with it, the display's loss is watched from here on.
  if (!player::DisplayOpens(argc, argv)) return 1;
  // The toolkit removes DESKTOP_STARTUP_ID from the environment as it starts,
  // while the work below reads the environment on a thread of its own. As the
  // last entry, its removal moves no other entry from under that reader.
  if (const char* startupId = std::getenv("DESKTOP_STARTUP_ID")) {
    const std::string id = startupId;
    unsetenv("DESKTOP_STARTUP_ID");
    setenv("DESKTOP_STARTUP_ID", id.c_str(), 1);
  }
  // Before any thread starts: a signal from here on waits for the GUI thread.
  player::InstallTerminationSignals();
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
  player::ProgramEnd end;
  QObject::connect(&end, &player::ProgramEnd::Ended, &app, [] { QCoreApplication::exit(0); });
  player::TerminationSignals endSignals;
  QObject::connect(&endSignals, &player::TerminationSignals::EndRequested, &end, &player::ProgramEnd::RequestEnd);
  player::DisplayLossWatch displayLoss([&end] { end.EndWithoutDisplay(); });

  // The command line as one text: a station file's path (spaces included).
  QStringList arguments = app.arguments();
  arguments.removeFirst();
  const QString commandLine = arguments.join(QLatin1Char(' '));

  auto* check = new player::frmSetupVerification([&preload] { return preload.CheckPlayback(); });
  QObject::connect(check, &player::frmSetupVerification::MainWindowCreated, &end, &player::ProgramEnd::SetMainWindow);
  // Until the main window's load asks the engine for its first station, a
  // lost display leaves nothing to stop.
  std::optional<player::NothingToStopYet> loading(std::in_place);
  QObject::connect(check, &player::frmSetupVerification::MainWindowCreated, &end, [&loading](player::frmMain* main) {
    QObject::connect(main, &player::frmMain::FirstStationChosen, main, [&loading] { loading.reset(); });
  });
  try {
    check->Form_Load(commandLine);
  } catch (...) {
    return 1;
  }
  loading.reset();
  if (end.MainWindowUnloaded()) return 0;
  if (!check->MainWindow()) {
    // The notice is the only window: closing it, or its link, ends the program.
    QObject::connect(check, &QObject::destroyed, &app, &QApplication::quit, Qt::QueuedConnection);
  }
  return app.exec();
}
