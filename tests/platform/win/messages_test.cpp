#include "platform/win/host_loop.h"
#include "platform/win/message_queue.h"
#include "platform/win/thread.h"
#include "platform/win/waitable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using namespace win;

namespace {

// A plain host loop: counts wakes and pumps, like an event loop that owns the thread.
class CountingHost : public HostLoop {
 public:
  void wake() override { ++wakes; }
  void pump() override { ++pumps; }
  DWORD pollIntervalMs() const override { return poll; }
  std::atomic<int> wakes{0};
  std::atomic<int> pumps{0};
  DWORD poll = 0;
};

}  // namespace

TEST(Messages, PostedFromWorkersAreDispatchedOnTheOwnerThreadInOrder) {
  std::vector<UINT> seen;
  std::vector<DWORD> threads;
  HWND window = CreateMessageWindow([&](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
    if (message != WM_DESTROY) {
      seen.push_back(message);
      threads.push_back(GetCurrentThreadId());
    }
    return 0;
  });
  HANDLE worker = CreateThread([&] {
    for (UINT m = WM_USER; m < WM_USER + 5; ++m) PostMessage(window, m, 0, 0);
    return DWORD{0};
  });
  JoinThread(worker);
  DispatchPendingMessages();
  ASSERT_EQ(seen.size(), 5u);
  for (UINT i = 0; i < 5; ++i) {
    EXPECT_EQ(seen[i], WM_USER + i);
    EXPECT_EQ(threads[i], GetCurrentThreadId());
  }
  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(PostMessage(window, WM_USER, 0, 0));
}

TEST(Messages, MessagesForADestroyedWindowAreDroppedAndQuitIsSwallowed) {
  int calls = 0;
  HWND window = CreateMessageWindow([&](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
    if (m != WM_DESTROY) ++calls;
    return 0;
  });
  PostMessage(window, WM_USER, 0, 0);
  PostQuitMessage(0);
  DestroyWindow(window);
  DispatchPendingMessages();
  EXPECT_EQ(calls, 0);
  MSG msg;
  EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE));
}

TEST(Messages, MsgWaitWakesForAPostAndTestsHandlesFirst) {
  EnsureMessageQueue();
  HANDLE event = CreateEvent(true, false);
  const DWORD self = GetCurrentThreadId();
  HANDLE worker = CreateThread([&] {
    Sleep(20);
    PostThreadMessage(self, WM_USER + 7, 0, 0);
    return DWORD{0};
  });
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, 5000), WAIT_OBJECT_0 + 1);
  JoinThread(worker);
  SetEvent(event);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, 0), WAIT_OBJECT_0);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 7);
}

TEST(HostLoop, PostsWakeTheHostAndWaitsPumpIt) {
  CountingHost host;
  host.poll = 10;
  SetHostLoop(&host);
  HWND window = CreateMessageWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
  HANDLE worker = CreateThread([&] {
    PostMessage(window, WM_USER, 0, 0);
    return DWORD{0};
  });
  JoinThread(worker);
  EXPECT_EQ(host.wakes, 1);
  DispatchPendingMessages();
  EXPECT_EQ(host.pumps, 1);
  // With nothing posted, a waiting owner still reports input every poll interval.
  HANDLE never = CreateEvent(true, false);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &never, 1000), WAIT_OBJECT_0 + 1);
  SetHostLoop(nullptr);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &never, 30), WAIT_TIMEOUT);
  DestroyWindow(window);
}
