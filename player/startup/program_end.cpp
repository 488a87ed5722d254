#include "player/startup/program_end.h"

#include "player/common/program_ending.h"
#include "player/main_window/frmMain.h"

#include <QApplication>
#include <QEvent>

namespace player {

ProgramEnd::ProgramEnd(QObject* parent) : QObject(parent) {
  QCoreApplication::instance()->installEventFilter(this);
}

ProgramEnd::~ProgramEnd() {
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

void ProgramEnd::SetMainWindow(frmMain* main) {
  main_ = main;
  connect(main, &frmMain::Unloading, this, [this] {
    unloaded_ = true;
    QMetaObject::invokeMethod(this, &ProgramEnd::Ended, Qt::QueuedConnection);
  });
  if (endRequested_) RequestEnd();
}

void ProgramEnd::RequestEnd() {
  endRequested_ = true;
  // Nobody answers a question from here on: a closing step that would ask
  // one leaves what is stored as it was.
  SetProgramEndRequested(true);
  if (main_) {
    if (unloaded_) return;
    main_->pbClose_Click();
    // A dialog left open would hold the close for ever: each closes as its
    // Cancel would, a message box with its Escape answer (one busy with its
    // work, the catalog refresh, stays).
    QWidget* closed = nullptr;
    while (QWidget* dialog = QApplication::activeModalWidget()) {
      if (dialog == closed || dialog == main_ || !dialog->close()) break;
      closed = dialog;
    }
  } else if (!unloaded_) {
    // Nothing to save: the start-up check's notice, or no window yet (the
    // request then waits for the main window, should one come).
    emit Ended();
  }
}

void ProgramEnd::EndWithoutDisplay() {
  if (main_ && !unloaded_) main_->EndWithoutDisplay();
}

bool ProgramEnd::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Quit || watched != QCoreApplication::instance() || !main_ || unloaded_) {
    return QObject::eventFilter(watched, event);
  }
  // The toolkit's own quit would close every window at once, whatever the
  // main window is doing; the main window's close decides instead.
  event->ignore();
  RequestEnd();
  return true;
}

}  // namespace player
