// The host loop adapter. A thread that runs an event loop of its own (the
// player's GUI thread under Qt) installs a HostLoop, so that messages posted to
// the thread's windows reach it while it idles in its own loop (wake), and so
// that the thread's own events keep running while it waits inside
// MsgWaitForMultipleObjects (pump).
#pragma once

#include "platform/win/types.h"

namespace win {

class HostLoop {
 public:
  virtual ~HostLoop() = default;
  // Called from any thread after a message was posted to the owning thread:
  // the host should call DispatchPendingMessages on its thread soon.
  virtual void wake() = 0;
  // Called on the owning thread while it waits: run the host's pending events once.
  virtual void pump() = 0;
  // How often, in ms, a waiting owner thread pumps the host although nothing
  // was posted (the host's own events cannot wake our waits). 0 = never.
  virtual DWORD pollIntervalMs() const { return 0; }
};

// Installs (or with nullptr removes) the calling thread's host loop. The
// adapter must outlive its installation.
void SetHostLoop(HostLoop* host);
HostLoop* GetHostLoop();

// The calling thread's host poll interval (0 without a host loop).
DWORD HostPollInterval();

// Asks the owning thread of a window to come and pump (used after posts).
void WakeHostOf(DWORD threadId);

}  // namespace win
