// TERM, HUP and INT ask the program to end the way its close button does.
// The handler itself only writes a byte into a pipe. A small thread of its
// own (a DescriptorWatch) reads the pipe's other end: it sets the process's
// "asked to end" event at once, so that a transfer the GUI thread waits on
// gives up, and announces the request on the GUI thread, so that everything
// the end does runs there. A signal that was ignored when the program
// started (under nohup, INT in a background job) stays ignored.
#pragma once

#include <QObject>

#include <atomic>
#include <memory>

namespace player {

// Installs the handlers (again, on a later call: the pipe stays). Call it
// before anything else starts: a signal that arrives before TerminationSignals
// exists waits in the pipe until it reads it.
void InstallTerminationSignals();

class DescriptorWatch;

// The pipe's reader: EndRequested on the thread that made the object, inside
// whichever event loop runs there (the main loop, a modal dialog's, an engine
// wait). Signals that arrive while a request waits to be announced join it.
// Without a reader (the system gave it no thread or descriptor) the signals
// end the program at once again, as by default.
class TerminationSignals : public QObject {
  Q_OBJECT

 public:
  explicit TerminationSignals(QObject* parent = nullptr);
  // Stops the reader; a request it has not announced yet is dropped.
  ~TerminationSignals() override;

 signals:
  void EndRequested();

 private:
  // On the reader's thread; false once the pipe can bring nothing more.
  bool ReadRequests();
  void Announce();

  std::atomic<bool> announcing_{false};  // an EndRequested is on its way
  std::unique_ptr<DescriptorWatch> reader_;
};

}  // namespace player
