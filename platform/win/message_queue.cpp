/*
 * Provides per-thread message queues and message windows on top of the shared wait lock. Every map
 * here lives under detail::WaitMutex(), so a post and a waiting thread's test for input see one
 * state. A poster appends to the owner thread's deque, then wakes condition waiters, armed wake
 * descriptors and the owner's host loop. The owner takes messages with PeekMessage and runs window
 * procedures through DispatchMessage outside the lock, on its own copy of the procedure.
 */
#include "platform/win/message_queue.h"

#include "platform/win/host_loop.h"
#include "platform/win/thread.h"
#include "platform/win/waitable.h"

#include <deque>
#include <memory>
#include <unordered_map>

namespace win {
namespace {

struct ThreadQueue {
  std::deque<MSG> messages;
  HostLoop* host = nullptr;
};

// The procedure is shared so that a dispatch which copied it keeps it alive even if DestroyWindow
// erases the record meanwhile.
struct WindowRecord {
  DWORD ownerThread = 0;
  std::shared_ptr<WindowProc> proc;
};

// All guarded by detail::WaitMutex(), so that waits can test the queues.
// Never destroyed: engine threads post, peek and look windows up while exit()
// runs the destructors of statics.
std::unordered_map<DWORD, ThreadQueue>& Queues() {
  static auto* const queues = new std::unordered_map<DWORD, ThreadQueue>();
  return *queues;
}

std::unordered_map<HWND, WindowRecord>& Windows() {
  static auto* const windows = new std::unordered_map<HWND, WindowRecord>();
  return *windows;
}

// Starts at 1 because 0 means no window; it changes only under WaitMutex().
HWND g_nextWindow = 1;

// Example: window 0 with range 0..0 matches anything, while range WM_USER..WM_USER takes only
// WM_USER messages for any window.
bool MatchesFilter(const MSG& msg, HWND window, UINT filterMin, UINT filterMax) {
  if (window != 0 && msg.hwnd != window) return false;
  if (filterMin == 0 && filterMax == 0) return true;
  return msg.message >= filterMin && msg.message <= filterMax;
}

// Posts under the lock; returns the owner's host to wake, if any.
bool PostLocked(DWORD threadId, const MSG& msg, HostLoop** host) {
  auto it = Queues().find(threadId);
  // No queue means the thread never got one or it was forgotten, so the post fails.
  if (it == Queues().end()) return false;
  it->second.messages.push_back(msg);
  *host = it->second.host;
  detail::WakeWatchersOfThreadLocked(threadId);
  return true;
}

bool PostAndWake(DWORD threadId, const MSG& msg, bool* found) {
  HostLoop* host = nullptr;
  {
    std::lock_guard lock(detail::WaitMutex());
    *found = PostLocked(threadId, msg, &host);
  }
  if (!*found) return false;
  // The waiters and the host are woken after the lock is released; wake() may call back into this
  // layer, which takes the same non-recursive mutex.
  detail::NotifyWaiters();
  if (host) host->wake();
  return true;
}

}  // namespace

void EnsureMessageQueue() {
  const DWORD self = GetCurrentThreadId();
  std::lock_guard lock(detail::WaitMutex());
  Queues().try_emplace(self);
}

HWND CreateMessageWindow(WindowProc proc) {
  // Called before the lock is taken, because it takes that lock itself; afterwards posts to the
  // new window find the owner's queue.
  EnsureMessageQueue();
  std::lock_guard lock(detail::WaitMutex());
  const HWND window = g_nextWindow++;
  Windows()[window] = WindowRecord{GetCurrentThreadId(), std::make_shared<WindowProc>(std::move(proc))};
  return window;
}

bool DestroyWindow(HWND window) {
  std::shared_ptr<WindowProc> proc;
  {
    std::lock_guard lock(detail::WaitMutex());
    auto it = Windows().find(window);
    if (it == Windows().end() || it->second.ownerThread != GetCurrentThreadId()) return false;
    proc = it->second.proc;
    Windows().erase(it);
  }
  (*proc)(window, WM_DESTROY, 0, 0);
  return true;
}

bool IsWindow(HWND window) {
  std::lock_guard lock(detail::WaitMutex());
  return Windows().count(window) != 0;
}

DWORD GetWindowThreadId(HWND window) {
  std::lock_guard lock(detail::WaitMutex());
  auto it = Windows().find(window);
  return it == Windows().end() ? 0 : it->second.ownerThread;
}

bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  HostLoop* host = nullptr;
  {
    std::lock_guard lock(detail::WaitMutex());
    auto it = Windows().find(window);
    if (it == Windows().end()) return false;
    if (!PostLocked(it->second.ownerThread, MSG{window, message, wParam, lParam}, &host)) return false;
  }
  detail::NotifyWaiters();
  if (host) host->wake();
  return true;
}

bool PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  bool found = false;
  return PostAndWake(threadId, MSG{0, message, wParam, lParam}, &found);
}

void PostQuitMessage(int exitCode) {
  // Makes sure the calling thread has a queue, otherwise its own quit post would fail.
  EnsureMessageQueue();
  PostThreadMessage(GetCurrentThreadId(), WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

bool PeekMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
  const DWORD self = GetCurrentThreadId();
  std::lock_guard lock(detail::WaitMutex());
  // operator[] creates the queue on a first peek.
  auto& queue = Queues()[self].messages;
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (!MatchesFilter(*it, window, filterMin, filterMax)) continue;
    *msg = *it;
    // Only the first match leaves; the other messages keep their order.
    if (removeFlags & PM_REMOVE) queue.erase(it);
    return true;
  }
  return false;
}

void TranslateMessage(const MSG*) {}

LRESULT DispatchMessage(const MSG* msg) {
  if (msg->hwnd == 0) return 0;  // thread messages have no procedure
  std::shared_ptr<WindowProc> proc;
  {
    std::lock_guard lock(detail::WaitMutex());
    auto it = Windows().find(msg->hwnd);
    if (it == Windows().end()) return 0;  // the window went while the message waited
    proc = it->second.proc;
  }
  return (*proc)(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg{window, message, wParam, lParam};
  return DispatchMessage(&msg);
}

void DispatchPendingMessages() {
  MSG msg;
  // Peeks afresh each round, so messages that the procedures post during this loop are dispatched
  // in the same call.
  while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  if (HostLoop* host = GetHostLoop()) host->pump();
}

namespace detail {

bool HasInputLocked() {
  auto it = Queues().find(GetCurrentThreadId());
  return it != Queues().end() && !it->second.messages.empty();
}

void ForgetThreadQueue(DWORD threadId) {
  std::lock_guard lock(WaitMutex());
  auto it = Queues().find(threadId);
  // A thread with a host loop installed keeps its entry so the host stays registered; otherwise
  // later posts to that id fail.
  if (it != Queues().end() && it->second.host == nullptr) Queues().erase(it);
}

}  // namespace detail

void SetHostLoop(HostLoop* host) {
  const DWORD self = GetCurrentThreadId();
  std::lock_guard lock(detail::WaitMutex());
  // Creates the queue if missing, so a host can be installed before any window exists.
  Queues()[self].host = host;
}

HostLoop* GetHostLoop() {
  const DWORD self = GetCurrentThreadId();
  std::lock_guard lock(detail::WaitMutex());
  auto it = Queues().find(self);
  return it == Queues().end() ? nullptr : it->second.host;
}

DWORD HostPollInterval() {
  HostLoop* host = GetHostLoop();
  return host ? host->pollIntervalMs() : 0;
}

void WakeHostOf(DWORD threadId) {
  HostLoop* host = nullptr;
  {
    std::lock_guard lock(detail::WaitMutex());
    auto it = Queues().find(threadId);
    if (it != Queues().end()) host = it->second.host;
  }
  if (host) host->wake();
}

}  // namespace win
