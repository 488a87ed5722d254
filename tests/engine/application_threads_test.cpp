// The control object's threads: its lifetime against theirs, and StopStream.
#include "engine/application/application.h"
#include "platform/win/message_queue.h"
#include "platform/win/thread.h"
#include "platform/win/waitable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using win::DWORD;
using win::HANDLE;

namespace {

constexpr win::UINT kStartNestedStream = win::WM_USER + 1;
constexpr win::UINT kReleaseFinisher = win::WM_USER + 2;

// A message window on the test thread, standing in for the player's window:
// what it does runs only while the thread dispatches messages.
class TestWindow {
 public:
  explicit TestWindow(win::WindowProc proc) : window_(win::CreateMessageWindow(std::move(proc))) {}
  ~TestWindow() { win::DestroyWindow(window_); }
  win::HWND get() const { return window_; }

 private:
  win::HWND window_;
};

}  // namespace

TEST(ApplicationThreads, AThreadKeepsItsObjectAliveUntilItEnds) {
  const LONG before = Application::LiveObjectCount();
  HANDLE release = win::CreateEvent(true, false);
  auto app = std::make_shared<Application>();
  std::weak_ptr<Application> watch = app;
  HANDLE thread = app->StartWorkerThread([release] {
    win::WaitForSingleObject(release, win::INFINITE);
    return DWORD{7};
  });
  ASSERT_TRUE(thread);
  app.reset();
  EXPECT_FALSE(watch.expired());
  EXPECT_EQ(Application::LiveObjectCount(), before + 1);

  win::SetEvent(release);
  win::JoinThread(thread);
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(Application::LiveObjectCount(), before);
  DWORD code = 0;
  ASSERT_TRUE(win::GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 7u);
}

// StopStream signals the stream, waits for it and then for every finishing
// thread it left, dispatching the waiting thread's messages all along: here
// the last finisher can only end once a message sent during the wait ran.
TEST(ApplicationThreads, StopEndsTheStreamAndWaitsForEveryFinisherWhileDispatching) {
  auto app = std::make_shared<Application>();
  app->StopStream();  // nothing running: returns at once

  HANDLE finisherGo = win::CreateEvent(true, false);
  TestWindow window([&](win::HWND, win::UINT message, win::WPARAM, win::LPARAM) -> win::LRESULT {
    if (message == kReleaseFinisher) win::SetEvent(finisherGo);
    return 0;
  });
  const win::HWND target = window.get();
  std::atomic<int> finishersEnded{0};

  Application* raw = app.get();
  HANDLE stop = app->StreamStopEvent();
  app->m_hStreamThread = app->StartWorkerThread([raw, stop, target, finisherGo, &finishersEnded] {
    for (int i = 0; i < 2; ++i) {
      DWORD id = 0;
      const bool last = i == 1;
      HANDLE finisher = raw->StartWorkerThread(
          [last, finisherGo, &finishersEnded] {
            if (last) win::WaitForSingleObject(finisherGo, win::INFINITE);
            ++finishersEnded;
            return DWORD{0};
          },
          &id);
      win::Lock lock(raw->m_cs);
      raw->m_listTrackThreads.push_back(TrackThread{finisher, id});
    }
    win::WaitForSingleObject(stop, win::INFINITE);
    win::PostMessage(target, kReleaseFinisher, 0, 0);
    return DWORD{0};
  });

  app->StopStream();
  EXPECT_EQ(finishersEnded, 2);
  EXPECT_TRUE(win::IsSignalled(stop));
  EXPECT_FALSE(app->m_hStreamThread);
  win::Lock lock(app->m_cs);
  EXPECT_TRUE(app->m_listTrackThreads.empty());
}

// A start that runs inside a stop's wait (a handler of the player's) begins a
// new stream: the outer stop ends only the stream it took and leaves the new
// one running with its own, unsignalled stop event.
TEST(ApplicationThreads, AStartNestedInAStopsWaitIsANewStreamTheStopLeavesAlone) {
  auto app = std::make_shared<Application>();
  HANDLE nestedDone = win::CreateEvent(true, false);
  TestWindow window([&](win::HWND, win::UINT message, win::WPARAM, win::LPARAM) -> win::LRESULT {
    if (message == kStartNestedStream) {
      app->StartStream("http://127.0.0.1:1/");  // stops first: finds nothing of its own
      win::SetEvent(nestedDone);
    }
    return 0;
  });
  const win::HWND target = window.get();

  HANDLE oldStop = app->StreamStopEvent();
  app->m_hStreamThread = app->StartWorkerThread([oldStop, target, nestedDone] {
    win::WaitForSingleObject(oldStop, win::INFINITE);
    win::PostMessage(target, kStartNestedStream, 0, 0);
    win::WaitForSingleObject(nestedDone, win::INFINITE);
    return DWORD{0};
  });

  app->StopStream();
  HANDLE newStop;
  {
    win::Lock lock(app->m_cs);
    ASSERT_TRUE(app->m_hStreamThread);
    newStop = app->m_hStopEvent;
  }
  EXPECT_TRUE(win::IsSignalled(oldStop));
  EXPECT_NE(newStop, oldStop);
  EXPECT_FALSE(win::IsSignalled(newStop));
  EXPECT_EQ(app->m_bPartialTrack, 1);

  app->StopStream();
  EXPECT_TRUE(win::IsSignalled(newStop));
  EXPECT_FALSE(app->m_hStreamThread);
}
