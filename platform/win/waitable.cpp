/*
 * Implements events and the waits on them with one process-wide mutex and condition variable.
 * Every state change happens under WaitMutex() and is followed by notify_all, and each waiter
 * rechecks its own objects in WaitLocked. MsgWaitForMultipleObjects also checks the calling
 * thread's queue. When the host asks for a poll interval, it returns periodically so that the
 * caller can pump the host.
 */
#include "platform/win/waitable.h"

#include "platform/win/message_queue.h"
#include "platform/win/host_loop.h"

#include <chrono>
#include <thread>

namespace win {
namespace detail {

// Both never destroyed: threads wait on them while exit() runs the
// destructors of statics, and destroying a condition variable that a thread
// waits on without a time limit would never return.
std::mutex& WaitMutex() {
  static auto* const mutex = new std::mutex();
  return *mutex;
}

std::condition_variable& WaitCondition() {
  static auto* const condition = new std::condition_variable();
  return *condition;
}

void NotifyWaiters() { WaitCondition().notify_all(); }

}  // namespace detail

namespace {

class Event final : public Waitable {
 public:
  Event(bool manualReset, bool initialState) : manualReset_(manualReset), signalled_(initialState) {}
  bool IsSignalledLocked() const override { return signalled_; }
  void ConsumeLocked() override {
    // Auto-reset events are taken by the wait that sees them; manual-reset ones stay set until
    // ResetEvent.
    if (!manualReset_) signalled_ = false;
  }
  void Set() { signalled_ = true; }
  void Reset() { signalled_ = false; }

 private:
  bool manualReset_;
  bool signalled_;
};

using Clock = std::chrono::steady_clock;

// Waits under the lock until `ready` returns a result other than
// WAIT_TIMEOUT, or the time is up. `host` asks for a periodic host pump.
template <typename Ready>
DWORD WaitLocked(std::unique_lock<std::mutex>& lock, DWORD milliseconds, DWORD pollMs, Ready ready) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    DWORD result = ready();
    if (result != WAIT_TIMEOUT) return result;
    if (milliseconds != INFINITE && Clock::now() >= deadline) return WAIT_TIMEOUT;
    auto until = milliseconds == INFINITE ? Clock::time_point::max() : deadline;
    // Example: a 1000 ms wait with a 20 ms poll sleeps at most until now plus 20 ms each round.
    if (pollMs != 0) until = std::min(until, Clock::now() + std::chrono::milliseconds(pollMs));
    if (until == Clock::time_point::max()) {
      detail::WaitCondition().wait(lock);
    } else {
      // The sentinel is returned only for a poll timeout before the deadline; a timeout at the
      // deadline loops back, so ready() is tested once more before WAIT_TIMEOUT.
      if (detail::WaitCondition().wait_until(lock, until) == std::cv_status::timeout && pollMs != 0 &&
          (milliseconds == INFINITE || Clock::now() < deadline)) {
        return WAIT_OBJECT_0 + 0xFFFF;  // poll interval elapsed: let the caller pump
      }
    }
  }
}

DWORD WaitObjects(DWORD count, const HANDLE* objects, bool waitAll, DWORD milliseconds, bool withMessages) {
  for (DWORD i = 0; i < count; ++i) {
    // A null handle fails the whole wait before the lock is taken.
    if (!objects[i]) return WAIT_FAILED;
  }
  const DWORD pollMs = withMessages ? HostPollInterval() : 0;
  std::unique_lock lock(detail::WaitMutex());
  DWORD result = WaitLocked(lock, milliseconds, pollMs, [&]() -> DWORD {
    if (waitAll) {
      for (DWORD i = 0; i < count; ++i) {
        if (!objects[i]->IsSignalledLocked()) return WAIT_TIMEOUT;
      }
      // Objects are consumed only once every one is signalled, so a wait for all never takes just
      // some of them.
      for (DWORD i = 0; i < count; ++i) objects[i]->ConsumeLocked();
      return WAIT_OBJECT_0;
    }
    for (DWORD i = 0; i < count; ++i) {
      // The lowest signalled index wins.
      if (objects[i]->IsSignalledLocked()) {
        objects[i]->ConsumeLocked();
        return WAIT_OBJECT_0 + i;
      }
    }
    if (withMessages && detail::HasInputLocked()) return WAIT_OBJECT_0 + count;
    return WAIT_TIMEOUT;
  });
  // Callers see a poll timeout as input waiting, at index count.
  if (result == WAIT_OBJECT_0 + 0xFFFF) result = WAIT_OBJECT_0 + count;  // periodic host pump
  return result;
}

}  // namespace

HANDLE CreateEvent(bool manualReset, bool initialState) {
  return std::make_shared<Event>(manualReset, initialState);
}

bool SetEvent(const HANDLE& event) {
  auto* e = dynamic_cast<Event*>(event.get());
  if (!e) return false;
  {
    std::lock_guard lock(detail::WaitMutex());
    // Armed wake descriptors are written while the lock is held; condition waiters are notified
    // after it is released.
    e->Set();
    detail::WakeWatchersOfObjectLocked(e);
  }
  detail::NotifyWaiters();
  return true;
}

bool ResetEvent(const HANDLE& event) {
  auto* e = dynamic_cast<Event*>(event.get());
  if (!e) return false;
  // No notify is needed, because resetting cannot make any wait ready.
  std::lock_guard lock(detail::WaitMutex());
  e->Reset();
  return true;
}

bool IsSignalled(const HANDLE& object) {
  if (!object) return false;
  std::lock_guard lock(detail::WaitMutex());
  return object->IsSignalledLocked();
}

bool IsAnySignalled(const std::vector<HANDLE>& objects) {
  for (const HANDLE& object : objects) {
    // Each object is tested under its own lock, so the answer is not one snapshot across all
    // objects.
    if (IsSignalled(object)) return true;
  }
  return false;
}

DWORD WaitForSingleObject(const HANDLE& object, DWORD milliseconds) {
  return WaitObjects(1, &object, false, milliseconds, false);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, bool waitAll, DWORD milliseconds) {
  return WaitObjects(count, objects, waitAll, milliseconds, false);
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* objects, DWORD milliseconds) {
  return WaitObjects(count, objects, false, milliseconds, true);
}

// Plain sleep: it neither pumps messages nor watches any object.
void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

}  // namespace win
