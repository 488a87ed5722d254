// The road of the engine's events from worker threads to the control's window
// thread. Each event travels as a record of its own (its arguments and its own
// done signal), so posters never share arguments and none can take the end of
// another's event for its own. The window thread fires one queued record per
// event message; a sink that dispatches messages may thus see a later event
// nested inside its own.
#pragma once

#include "engine/application/engine_event.h"
#include "platform/win/types.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class EventChannel {
 public:
  using FireFunction = std::function<void(const EngineEvent&)>;

  EventChannel() = default;
  EventChannel(const EventChannel&) = delete;
  EventChannel& operator=(const EventChannel&) = delete;
  ~EventChannel();

  // Window side, on the window's thread. From Attach on, each event is posted
  // to the window that `window` names at that moment (0: the event is
  // dropped) and fired through `fire`.
  void Attach(std::function<win::HWND()> window, FireFunction fire);
  // The window went: every waiting poster is released and events not yet
  // fired are forgotten. A later window (a new activation) gets later events.
  void WindowDestroyed();
  // For good: later events are dropped, as after WindowDestroyed.
  void Detach();
  // Fires the oldest queued event when `message` announces one. False for any
  // other message.
  bool HandleMessage(win::UINT message);

  // Worker side. Returns once the event was fired to every sink, dropped for
  // want of a window, or released (a stop, the window going). Waits
  // dispatching the calling thread's messages.
  void Post(EngineEvent event);

  // Lets the posters whose events are being fired right now go on at once.
  // Called when the control stops: a sink below the caller on the stack may
  // be handling the event of a thread the stop is about to wait for. Events
  // still queued need no release: the stop's wait dispatches them.
  void ReleaseFiringPosters();

 private:
  struct Record {
    EngineEvent event;
    win::HANDLE done;
  };

  void ForgetPendingLocked();
  void ReleaseFiringLocked();

  std::mutex mutex_;
  std::function<win::HWND()> window_;
  std::shared_ptr<FireFunction> fire_;
  std::deque<std::shared_ptr<Record>> queue_;    // posted, not yet taken for firing
  std::vector<std::shared_ptr<Record>> firing_;  // taken, sinks not yet returned
};

// True for the dispatch identifier of an event of the control.
bool IsEngineEventId(win::LONG dispid);
