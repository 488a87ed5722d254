// How the program ends. Once the main window exists, its unload ends the
// program with status 0, also when the window unloads during its own load.
// An end asked for from outside (TERM, HUP, INT, or the desktop session's end
// through the toolkit's session manager, which reaches the application as a
// request to quit) takes the close button's way: the main window unloads now,
// or when the start or stop under way has ended; open dialogs close as their
// Cancel would, and from then on no question is put to anybody (each takes
// the answer that leaves what is stored as it was). One asked for before the
// main window exists (the start-up check) is kept for it, so that it still
// saves its state: the window closes once its start has ended. Without a main
// window (the start-up check's notice) the program ends at once with status 0.
#pragma once

#include <QObject>
#include <QPointer>

class QEvent;

namespace player {

class frmMain;

class ProgramEnd : public QObject {
  Q_OBJECT

 public:
  // Hears the application's requests to quit.
  explicit ProgramEnd(QObject* parent = nullptr);
  ~ProgramEnd() override;

  // The main window, as soon as it exists (before its load).
  void SetMainWindow(frmMain* main);
  // The main window has unloaded: the program ends (with status 0).
  bool MainWindowUnloaded() const { return unloaded_; }

  // An end asked for from outside.
  void RequestEnd();
  // The display has gone: the main window, while it is loaded, stops the
  // engine and closes the store without the toolkit.
  void EndWithoutDisplay();

 signals:
  // The program ends now, with status 0: the main window has unloaded (raised
  // once the unload's callers have returned), or there is none to close.
  void Ended();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<frmMain> main_;
  bool unloaded_ = false;
  bool endRequested_ = false;
};

}  // namespace player
