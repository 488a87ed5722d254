// A descriptor that a thread blocked in poll() on its own sockets can watch
// for what this layer delivers: it turns readable when a message is posted to
// the thread that armed it, or when one of the objects it was armed with is
// signalled. So such a thread sleeps until something arrives instead of
// waking now and then to look.
#pragma once

#include "platform/win/types.h"

#include <vector>

namespace win {

class WakeDescriptor {
 public:
  WakeDescriptor();
  ~WakeDescriptor();
  WakeDescriptor(const WakeDescriptor&) = delete;
  WakeDescriptor& operator=(const WakeDescriptor&) = delete;

  // The descriptor to poll for POLLIN; -1 when the system gave none.
  int Descriptor() const { return fd_; }

  // From now until Disarm: a message posted to the calling thread, or any of
  // `objects` becoming signalled, makes the descriptor readable. It is
  // readable at once when messages already wait or an object already is
  // signalled. Arming again replaces what was watched. The objects must stay
  // alive while armed.
  void Arm(const std::vector<HANDLE>& objects);
  void Disarm();

  // Makes it unreadable again, before the caller looks at what woke it.
  void Clear();

 private:
  int fd_ = -1;
};

}  // namespace win
