#pragma once

#include "platform/win/types.h"

// Waits until `handle` is signalled, dispatching the calling thread's messages
// (and its host loop's events) whenever they arrive; a quit message is taken
// and dropped. True when the handle became signalled, false on timeout or
// failure. Each time messages were dispatched the full timeout starts again.
// A timeout of 0 is a poll that still dispatches what is queued.
bool WaitWithMessages(const win::HANDLE& handle, win::DWORD timeout);
