// Per-thread message queues and message windows. A window belongs to the
// thread that created it; a message posted to it waits in that thread's queue
// until the thread peeks and dispatches it. A queue exists for a thread once it
// created a window, peeked, or called EnsureMessageQueue.
#pragma once

#include "platform/win/types.h"

#include <functional>

namespace win {

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_USER = 0x0400;

constexpr UINT PM_NOREMOVE = 0;
constexpr UINT PM_REMOVE = 1;

struct MSG {
  HWND hwnd = 0;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

using WindowProc = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

void EnsureMessageQueue();

// Creates a window owned by the calling thread. Messages to it reach `proc`
// when the thread dispatches them.
HWND CreateMessageWindow(WindowProc proc);
// Destroys a window of the calling thread: `proc` gets WM_DESTROY, later posts
// fail and messages still queued for it are dropped.
bool DestroyWindow(HWND window);
bool IsWindow(HWND window);
DWORD GetWindowThreadId(HWND window);

// False when the window (or the thread's queue) does not exist.
bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
bool PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// Takes the first message of the calling thread's queue within the filter
// (window 0 = any; min = max = 0 = any message).
bool PeekMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
void TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
// Calls the window's procedure at once on the calling thread.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Dispatches every message that waits in the calling thread's queue (a quit
// message is taken out and dropped), then lets the thread's host loop run its
// own pending events.
void DispatchPendingMessages();

namespace detail {
// Called with WaitMutex() held: messages wait for the calling thread, or its
// host loop asked to be pumped.
bool HasInputLocked();
void ForgetThreadQueue(DWORD threadId);
}  // namespace detail

}  // namespace win
