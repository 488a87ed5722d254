// A thread of its own that waits on one descriptor, whatever the GUI thread
// does (it may be held in a call that runs no events), and that ends at once
// when its owner goes. Each watch is one thread: the termination signals'
// reader and the display's hang-up watch are two.
#pragma once

#include <functional>
#include <thread>

namespace player {

class DescriptorWatch {
 public:
  // Calls `ready` with this watch on the watch's thread each time
  // `descriptor` shows one of `events`, until `ready` returns false or the
  // watch ends.
  using Ready = std::function<bool(const DescriptorWatch&)>;
  DescriptorWatch(int descriptor, short events, Ready ready);
  // Ends the watch and waits for its thread.
  ~DescriptorWatch();
  DescriptorWatch(const DescriptorWatch&) = delete;
  DescriptorWatch& operator=(const DescriptorWatch&) = delete;

  // False when the watch could not start (the system gave no event descriptor).
  bool Watching() const { return thread_.joinable(); }
  // For `ready`: waits `milliseconds`; false once the watch is ending.
  bool Pause(int milliseconds) const;

 private:
  // Waits for `descriptor` (none: -1) or the end; false once the watch is ending.
  bool Wait(int descriptor, short events, int milliseconds) const;

  int stop_ = -1;  // readable once the watch is to end
  std::thread thread_;
};

}  // namespace player
