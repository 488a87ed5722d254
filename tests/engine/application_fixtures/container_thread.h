// A thread run the way a GUI thread runs: a plain host loop that idles until
// it is woken, then runs the tasks handed to it and dispatches the thread's
// window messages. Controls activated by its tasks get their windows on it.
#pragma once

#include "platform/win/host_loop.h"
#include "platform/win/message_queue.h"
#include "platform/win/thread.h"
#include "platform/win/waitable.h"

#include <deque>
#include <functional>
#include <mutex>
#include <type_traits>

class ContainerThread {
 public:
  ContainerThread() : host_(*this) {
    thread_ = win::CreateThread([this] { return Run(); }, &threadId_);
    win::WaitForSingleObject(ready_, win::INFINITE);
  }
  ~ContainerThread() {
    Call([this] { quit_ = true; });
    win::JoinThread(thread_);
  }
  ContainerThread(const ContainerThread&) = delete;
  ContainerThread& operator=(const ContainerThread&) = delete;

  // Runs `task` on the container thread (also inside a wait there) and waits
  // plainly until it has returned.
  template <class Task>
  auto Call(Task task) -> decltype(task()) {
    using Result = decltype(task());
    win::HANDLE done = win::CreateEvent(true, false);
    if constexpr (std::is_void_v<Result>) {
      Post([&] {
        task();
        win::SetEvent(done);
      });
      win::WaitForSingleObject(done, win::INFINITE);
    } else {
      Result result{};
      Post([&] {
        result = task();
        win::SetEvent(done);
      });
      win::WaitForSingleObject(done, win::INFINITE);
      return result;
    }
  }

  void Post(std::function<void()> task) {
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    win::SetEvent(wake_);
  }

  win::DWORD threadId() const { return threadId_; }

 private:
  class Host final : public win::HostLoop {
   public:
    explicit Host(ContainerThread& owner) : owner_(owner) {}
    void wake() override { win::SetEvent(owner_.wake_); }
    void pump() override { owner_.RunTasks(); }
    // Tasks are the host's own events: waits on this thread run them too.
    win::DWORD pollIntervalMs() const override { return 10; }

   private:
    ContainerThread& owner_;
  };

  void RunTasks() {
    for (;;) {
      std::function<void()> task;
      {
        std::lock_guard lock(mutex_);
        if (tasks_.empty()) return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }

  win::DWORD Run() {
    win::SetHostLoop(&host_);
    win::EnsureMessageQueue();
    win::SetEvent(ready_);
    while (!quit_) {
      win::WaitForSingleObject(wake_, win::INFINITE);
      RunTasks();
      win::DispatchPendingMessages();
    }
    win::SetHostLoop(nullptr);
    return 0;
  }

  Host host_;
  win::HANDLE ready_ = win::CreateEvent(true, false);
  win::HANDLE wake_ = win::CreateEvent(false, false);
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  bool quit_ = false;
  win::HANDLE thread_;
  win::DWORD threadId_ = 0;
};
