/*
 * Blocks on one handle while keeping the calling thread's message loop running.
 */
#include "engine/application/wait_with_messages.h"

#include "platform/win/message_queue.h"
#include "platform/win/waitable.h"

bool WaitWithMessages(const win::HANDLE& handle, win::DWORD timeout) {
  if (!handle) return false;
  for (;;) {
    const win::DWORD result = win::MsgWaitForMultipleObjects(1, &handle, timeout);
    if (result == win::WAIT_OBJECT_0) return true;
    // Any other result, such as a timeout or a failure, ends the wait.
    if (result != win::WAIT_OBJECT_0 + 1) return false;
    win::DispatchPendingMessages();
  }
}
