#include "store/database/lock_wait.h"

#include "platform/win/message_queue.h"
#include "platform/win/waitable.h"

#include <mutex>

namespace {

constexpr win::DWORD kLockRetryIntervalMs = 200;

std::mutex g_pumpMutex;
LockWaitPump g_pump;

}  // namespace

void SetLockWaitPump(LockWaitPump pump) {
  std::lock_guard<std::mutex> lock(g_pumpMutex);
  g_pump = std::move(pump);
}

void WaitBeforeLockRetry() {
  win::Sleep(kLockRetryIntervalMs);
  LockWaitPump pump;
  {
    std::lock_guard<std::mutex> lock(g_pumpMutex);
    pump = g_pump;
  }
  if (pump) pump();
  else win::DispatchPendingMessages();
}
