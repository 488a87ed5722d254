// Threads with Windows-style handles: a thread handle is signalled once the
// thread has ended, its exit code can be polled, and it is joined exactly once,
// by whoever first waits for it to end or drops the last handle.
#pragma once

#include "platform/win/types.h"

#include <functional>

namespace win {

// Starts `body` on a new thread. Returns an empty handle when no thread could
// be started. The new thread's id is stored in *threadId when given.
HANDLE CreateThread(std::function<DWORD()> body, DWORD* threadId = nullptr);

// The 32-bit id of the calling thread (every thread gets one, also threads this
// layer did not start).
DWORD GetCurrentThreadId();
DWORD GetThreadId(const HANDLE& thread);

// STILL_ACTIVE while the thread runs, then its exit code. False when the
// handle is not a thread.
bool GetExitCodeThread(const HANDLE& thread, DWORD* exitCode);

// Waits until the thread has ended and joins it (once, whoever asks first).
// Joining the calling thread itself only detaches it.
void JoinThread(const HANDLE& thread);

}  // namespace win
