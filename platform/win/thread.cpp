/*
 * Runs each started thread through a shared ThreadObject that is also its waitable handle. The
 * body's wrapper stores the exit code and sets ended_ under the wait lock, then wakes waiters, so
 * a wait on the handle returns once the thread is done. JoinThread waits first and joins
 * afterwards, and call_once lets only one caller join.
 */
#include "platform/win/thread.h"

#include "platform/win/message_queue.h"
#include "platform/win/waitable.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace win {
namespace {

// One counter serves started threads and foreign threads that ask GetCurrentThreadId, so ids never
// collide and 0 stays unused.
std::atomic<DWORD> g_nextThreadId{1};
thread_local DWORD t_threadId = 0;

class ThreadObject final : public Waitable {
 public:
  explicit ThreadObject(DWORD id) : id_(id) {}
  ~ThreadObject() override { Join(); }

  bool IsSignalledLocked() const override { return ended_; }

  // The running thread holds `self`, so the object outlives the thread even
  // when every handle to it is dropped first.
  static void Start(const std::shared_ptr<ThreadObject>& self, std::function<DWORD()> body) {
    self->thread_ = std::thread([self = std::shared_ptr<ThreadObject>(self), body = std::move(body)]() mutable {
      const DWORD id = self->id_;
      t_threadId = id;
      // A body that throws ends with exit code 1.
      DWORD code = 1;
      try {
        code = body();
      } catch (...) {
        code = 1;
      }
      // The queue is dropped before the handle is signalled, unless a host loop is still
      // installed.
      detail::ForgetThreadQueue(id);
      {
        std::lock_guard lock(detail::WaitMutex());
        self->exitCode_ = code;
        self->ended_ = true;
        detail::WakeWatchersOfObjectLocked(self.get());
      }
      detail::NotifyWaiters();
      // If this is the last reference, ~ThreadObject runs on this very thread, and Join then
      // detaches instead of joining itself.
      self.reset();
    });
  }

  void Join() {
    std::call_once(joinOnce_, [this]() {
      if (!thread_.joinable()) return;
      if (thread_.get_id() == std::this_thread::get_id()) {
        thread_.detach();
      } else {
        thread_.join();
      }
    });
  }

  DWORD id() const { return id_; }
  DWORD ExitCodeLocked() const { return ended_ ? exitCode_ : STILL_ACTIVE; }

 private:
  DWORD id_;
  bool ended_ = false;
  DWORD exitCode_ = STILL_ACTIVE;
  std::thread thread_;
  std::once_flag joinOnce_;
};

ThreadObject* AsThread(const HANDLE& handle) { return dynamic_cast<ThreadObject*>(handle.get()); }

}  // namespace

HANDLE CreateThread(std::function<DWORD()> body, DWORD* threadId) {
  auto thread = std::make_shared<ThreadObject>(g_nextThreadId.fetch_add(1));
  try {
    ThreadObject::Start(thread, std::move(body));
  } catch (const std::system_error&) {
    // Thread creation failed, so the caller gets an empty handle.
    return {};
  }
  if (threadId) *threadId = thread->id();
  return thread;
}

DWORD GetCurrentThreadId() {
  if (t_threadId == 0) t_threadId = g_nextThreadId.fetch_add(1);
  return t_threadId;
}

DWORD GetThreadId(const HANDLE& thread) {
  auto* t = AsThread(thread);
  return t ? t->id() : 0;
}

bool GetExitCodeThread(const HANDLE& thread, DWORD* exitCode) {
  auto* t = AsThread(thread);
  if (!t) return false;
  std::lock_guard lock(detail::WaitMutex());
  *exitCode = t->ExitCodeLocked();
  return true;
}

void JoinThread(const HANDLE& thread) {
  auto* t = AsThread(thread);
  if (!t) return;
  WaitForSingleObject(thread, INFINITE);
  t->Join();
}

}  // namespace win
