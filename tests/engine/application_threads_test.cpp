// The control object's threads: its lifetime against theirs, and StopStream.
#include "engine/application/application.h"
#include "platform/win/message_queue.h"
#include "platform/win/thread.h"
#include "platform/win/waitable.h"
#include "tools/icy_station/scripted_station.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

using win::DWORD;
using win::HANDLE;

namespace {

constexpr win::UINT kStartNestedStream = win::WM_USER + 1;
constexpr win::UINT kReleaseFinisher = win::WM_USER + 2;
constexpr win::UINT kNestedCall = win::WM_USER + 3;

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

// The player starts a station from an event handler, and the handler may run
// inside the wait of another StartStream (choosing stations quickly). Whatever
// nests, the last call asked for decides: a start nested in a start's wait is
// the one stream that runs afterwards, a stop nested there leaves none, and a
// later stop reaches every stream the control started.
TEST(ApplicationThreads, TheLastStartOrStopAskedForWinsWhenOneNestsInAStartsWait) {
  struct Case {
    const char* name;
    bool nestedStarts;  // else the nested call is a stop
  };
  for (const Case& c : {Case{"nested start", true}, Case{"nested stop", false}}) {
    SCOPED_TRACE(c.name);
    icy_station::ScriptedStation station({icy_station::Script().Hold()});
    auto app = std::make_shared<Application>();
    std::weak_ptr<Application> watch = app;
    HANDLE nestedDone = win::CreateEvent(true, false);
    TestWindow window([&](win::HWND, win::UINT message, win::WPARAM, win::LPARAM) -> win::LRESULT {
      if (message != kNestedCall) return 0;
      if (c.nestedStarts) {
        app->StartStream(station.Url("/nested"));
      } else {
        app->StopStream();
      }
      win::SetEvent(nestedDone);
      return 0;
    });

    app->StartStream(station.Url("/first"));
    ASSERT_TRUE(station.WaitForConnections(1, 10000));
    // Once the first stream is told to stop, the handler's call is queued for
    // the window: it runs inside the outer start's wait for that stream.
    const HANDLE firstStop = app->StreamStopEvent();
    const win::HWND target = window.get();
    HANDLE poster = win::CreateThread([firstStop, target] {
      win::WaitForSingleObject(firstStop, win::INFINITE);
      win::PostMessage(target, kNestedCall, 0, 0);
      return DWORD{0};
    });
    app->StartStream(station.Url("/outer"));
    win::JoinThread(poster);
    ASSERT_TRUE(win::IsSignalled(nestedDone));

    const int expected = c.nestedStarts ? 2 : 1;
    station.WaitForConnections(expected + 1, 1500);  // a stream that should not run has time to connect
    EXPECT_EQ(station.Connections(), expected);
    if (c.nestedStarts) {
      EXPECT_EQ(station.Request(1).rfind("GET /nested ", 0), 0u) << station.Request(1);
    }
    {
      win::Lock lock(app->m_cs);
      EXPECT_EQ(static_cast<bool>(app->m_hStreamThread), c.nestedStarts);
    }

    // Shutdown stops whatever runs; no stream thread keeps the object alive.
    app->Shutdown();
    app.reset();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!watch.expired() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(watch.expired()) << "a stream thread outlived Shutdown";
  }
}
