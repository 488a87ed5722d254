// Polling wait used by the run's checks: the peers and the engine work in
// their own threads and processes, the test only looks now and then.
#pragma once

#include <chrono>
#include <thread>

namespace e2e {

// Looks every 20 ms until `done` holds; false after `timeoutMs`.
template <class Done>
bool WaitUntil(Done done, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace e2e
