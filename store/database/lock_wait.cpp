/*
 * Keeps the process-wide pump under a mutex, and a per-thread count of live
 * LockWaitWithoutMessages objects that WaitBeforeLockRetry checks after each sleep.
 */
#include "store/database/lock_wait.h"

#include "platform/win/message_queue.h"
#include "platform/win/waitable.h"

#include <mutex>

namespace {

constexpr win::DWORD kLockRetryIntervalMs = 200;

std::mutex g_pumpMutex;
LockWaitPump g_pump;
thread_local int t_messagesHeld = 0;

}  // namespace

void SetLockWaitPump(LockWaitPump pump) {
  std::lock_guard<std::mutex> lock(g_pumpMutex);
  g_pump = std::move(pump);
}

LockWaitWithoutMessages::LockWaitWithoutMessages() { ++t_messagesHeld; }
LockWaitWithoutMessages::~LockWaitWithoutMessages() { --t_messagesHeld; }

void WaitBeforeLockRetry() {
  win::Sleep(kLockRetryIntervalMs);
  if (t_messagesHeld > 0) return;
  LockWaitPump pump;
  {
    std::lock_guard<std::mutex> lock(g_pumpMutex);
    // The pump is copied under the lock and run outside it, so the pump may itself install a pump
    // or wait again.
    pump = g_pump;
  }
  if (pump) pump();
  else win::DispatchPendingMessages();
}
