// A thread of its own that hears the X connection's socket hang up, whatever
// the GUI thread does: the GUI thread may be held in a call that runs no
// events, and would see the loss only when that call returns.
#pragma once

#include <functional>
#include <memory>

namespace player {

class DisplayHangUpWatch {
 public:
  // Watches `socket` (never reading it: the toolkit does). Once it hangs up,
  // wakes the GUI thread's main loop, then calls `whileHeld` on the watch's
  // thread every `intervalMs` until the watch ends.
  DisplayHangUpWatch(int socket, int intervalMs, std::function<void()> whileHeld);
  // Ends the watch and waits for its thread.
  ~DisplayHangUpWatch();
  DisplayHangUpWatch(const DisplayHangUpWatch&) = delete;
  DisplayHangUpWatch& operator=(const DisplayHangUpWatch&) = delete;

 private:
  struct Thread;
  std::unique_ptr<Thread> thread_;
};

}  // namespace player
