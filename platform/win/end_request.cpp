#include "platform/win/end_request.h"

#include "platform/win/waitable.h"

namespace win {

const HANDLE& EndRequestedEvent() {
  // Never destroyed: a thread still waiting on it while the process exits
  // must not find it gone.
  static const HANDLE* const event = new HANDLE(CreateEvent(true, false));
  return *event;
}

}  // namespace win
