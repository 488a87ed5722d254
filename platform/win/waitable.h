// Events, threads and the waits on them. Every object that can be waited on
// derives from Waitable; all of them share one process-wide lock and
// condition, so that a single wait can cover several objects and a thread's
// message queue at once. The engine has a handful of threads, so waking every
// waiter on each change costs nothing that matters.
#pragma once

#include "platform/win/types.h"

#include <condition_variable>
#include <mutex>
#include <vector>

namespace win {

namespace detail {
std::mutex& WaitMutex();
std::condition_variable& WaitCondition();
void NotifyWaiters();  // call with WaitMutex() held or not; wakes every waiter
// Both with WaitMutex() held: make the armed wake descriptors (wake_descriptor.h)
// readable that watch `object`, which has just been signalled, or that belong
// to thread `threadId`, which has just been posted a message.
void WakeWatchersOfObjectLocked(const Waitable* object);
void WakeWatchersOfThreadLocked(DWORD threadId);
}  // namespace detail

class Waitable {
 public:
  virtual ~Waitable() = default;
  // Both are called with detail::WaitMutex() held.
  virtual bool IsSignalledLocked() const = 0;
  // A wait that saw the object signalled takes it (auto-reset events reset).
  virtual void ConsumeLocked() {}
};

// Events.
HANDLE CreateEvent(bool manualReset, bool initialState);
bool SetEvent(const HANDLE& event);
bool ResetEvent(const HANDLE& event);
// Poll without waiting (does not consume an auto-reset event).
bool IsSignalled(const HANDLE& object);
// The same for any one of `objects`.
bool IsAnySignalled(const std::vector<HANDLE>& objects);

// Plain waits. Return WAIT_OBJECT_0 + index, WAIT_TIMEOUT or WAIT_FAILED.
DWORD WaitForSingleObject(const HANDLE& object, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, bool waitAll, DWORD milliseconds);

// Waits for any of the objects, for a message in the calling thread's queue,
// or for the thread's host loop asking to be pumped. Returns WAIT_OBJECT_0 +
// index for an object, WAIT_OBJECT_0 + count when messages or host events are
// waiting, WAIT_TIMEOUT, or WAIT_FAILED. Objects are tested before messages.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* objects, DWORD milliseconds);

void Sleep(DWORD milliseconds);

}  // namespace win
