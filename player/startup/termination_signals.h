// TERM, HUP and INT ask the program to end the way its close button does.
// The handler itself only writes a byte into a pipe; the GUI thread watches
// the pipe's other end and announces each request there, so that everything
// the end does runs on the GUI thread. A signal that was ignored when the
// program started (under nohup, INT in a background job) stays ignored.
#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace player {

// Installs the handlers (again, on a later call: the pipe stays). Call it
// before anything else starts: a signal that arrives before the event loop
// runs waits in the pipe until TerminationSignals reads it.
void InstallTerminationSignals();

// The GUI thread's end of the pipe: EndRequested when signals arrived (several
// at once make one request), inside whichever event loop runs (the main loop,
// a modal dialog's, an engine wait).
class TerminationSignals : public QObject {
  Q_OBJECT

 public:
  explicit TerminationSignals(QObject* parent = nullptr);
  ~TerminationSignals() override;

 signals:
  void EndRequested();

 private:
  void Drain();
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace player
