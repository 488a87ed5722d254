// How a store call waits for a database lock that another connection holds:
// sleep 200 ms, then let the thread process its pending messages, and try
// again. The program installs the message pump of its event loop; without one
// the thread's own queue and host loop are run (win::DispatchPendingMessages).
#pragma once

#include <functional>

using LockWaitPump = std::function<void()>;

// Installs the pump for every store call in the process; an empty function
// restores the default.
void SetLockWaitPump(LockWaitPump pump);

// While one lives on a thread, that thread's lock waits only sleep: no
// message runs. A caller holding a write transaction that must not let
// another handler of the same thread in (and wait on it) uses one.
class LockWaitWithoutMessages {
 public:
  LockWaitWithoutMessages();
  ~LockWaitWithoutMessages();
  LockWaitWithoutMessages(const LockWaitWithoutMessages&) = delete;
  LockWaitWithoutMessages& operator=(const LockWaitWithoutMessages&) = delete;
};

// One pause between two attempts: the fixed 200 ms sleep, then the pump.
void WaitBeforeLockRetry();
