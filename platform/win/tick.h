#pragma once

#include "platform/win/types.h"

namespace win {

// Milliseconds since an arbitrary start, wrapping at 2^32 like the system's
// tick count; compare ticks by unsigned difference.
DWORD GetTickCount();

}  // namespace win
