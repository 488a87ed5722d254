/*
 * Truncates steady-clock milliseconds to 32 bits, so the value wraps after about 49.7 days.
 */
#include "platform/win/tick.h"

#include <chrono>

namespace win {

DWORD GetTickCount() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace win
