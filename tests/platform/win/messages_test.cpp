/*
 * Tests the win layer's message queue, waits and host loop. Messages posted from worker threads
 * reach a window's callback on the thread that created the window, in the order posted, and those
 * pending for a destroyed window are dropped. MsgWaitForMultipleObjects returns the handle count
 * as the index when a message is waiting, but tests the handles first. An installed HostLoop gets
 * a wake() for each cross-thread post and a pump() for each dispatch. A WakeDescriptor gives a
 * pollable descriptor that turns readable for what it was armed to watch.
 */
#include "platform/win/host_loop.h"
#include "platform/win/message_queue.h"
#include "platform/win/thread.h"
#include "platform/win/waitable.h"
#include "platform/win/wake_descriptor.h"

#include <poll.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <vector>

using namespace win;

namespace {

// A plain host loop: counts wakes and pumps, like an event loop that owns the thread.
class CountingHost : public HostLoop {
 public:
  void wake() override { ++wakes; }
  void pump() override { ++pumps; }
  DWORD pollIntervalMs() const override { return poll; }
  // Atomic because wake() runs on the worker thread that posts, while the test thread reads the
  // count.
  std::atomic<int> wakes{0};
  std::atomic<int> pumps{0};
  // Handed back as the poll interval; with 10 ms, a message wait that has nothing to report
  // returns well before its 1000 ms limit.
  DWORD poll = 0;
};

}  // namespace

TEST(Messages, PostedFromWorkersAreDispatchedOnTheOwnerThreadInOrder) {
  std::vector<UINT> seen;
  std::vector<DWORD> threads;
  // Skips WM_DESTROY, which DestroyWindow sends through this same callback, so the record holds
  // only the five posted messages.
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
  // Joining first leaves all five posts queued, so the single dispatch on this thread delivers
  // every one of them.
  JoinThread(worker);
  DispatchPendingMessages();
  ASSERT_EQ(seen.size(), 5u);
  for (UINT i = 0; i < 5; ++i) {
    EXPECT_EQ(seen[i], WM_USER + i);
    EXPECT_EQ(threads[i], GetCurrentThreadId());
  }
  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_FALSE(IsWindow(window));
  // Once the window is gone, posting to it fails.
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
  // The window is destroyed while its post and the quit are still queued.
  DestroyWindow(window);
  DispatchPendingMessages();
  EXPECT_EQ(calls, 0);
  MSG msg;
  // PM_NOREMOVE only looks: an empty queue shows that the quit was consumed rather than left
  // behind.
  EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE));
}

TEST(Messages, MsgWaitWakesForAPostAndTestsHandlesFirst) {
  // Gives this thread a message queue before the worker posts to it.
  EnsureMessageQueue();
  HANDLE event = CreateEvent(true, false);
  const DWORD self = GetCurrentThreadId();
  HANDLE worker = CreateThread([&] {
    Sleep(20);
    PostThreadMessage(self, WM_USER + 7, 0, 0);
    return DWORD{0};
  });
  // With one handle, WAIT_OBJECT_0 + 1 means a message arrived while the event was still unset;
  // the 20 ms sleep lets the wait start first.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, 5000), WAIT_OBJECT_0 + 1);
  JoinThread(worker);
  SetEvent(event);
  // The event is now set and the message is still queued: a zero wait reports the handle, so
  // handles are tested before the queue.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, 0), WAIT_OBJECT_0);
  MSG msg;
  // The wait did not remove the message; it is still there to take.
  ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 7);
}

TEST(HostLoop, PostsWakeTheHostAndWaitsPumpIt) {
  CountingHost host;
  host.poll = 10;
  // Installed before any post so the worker's post reaches wake().
  SetHostLoop(&host);
  HWND window = CreateMessageWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
  HANDLE worker = CreateThread([&] {
    PostMessage(window, WM_USER, 0, 0);
    return DWORD{0};
  });
  JoinThread(worker);
  // One post from another thread gives exactly one wake, and it happens before the join returns.
  EXPECT_EQ(host.wakes, 1);
  DispatchPendingMessages();
  EXPECT_EQ(host.pumps, 1);
  // With nothing posted, a waiting owner still reports input every poll interval.
  HANDLE never = CreateEvent(true, false);
  // The event is never set: with a 10 ms poll interval the wait still reports input long before
  // 1000 ms.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &never, 1000), WAIT_OBJECT_0 + 1);
  SetHostLoop(nullptr);
  // Without a host, the same wait runs its full 30 ms and times out.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &never, 30), WAIT_TIMEOUT);
  DestroyWindow(window);
}

namespace {

// Its result becomes the exit code of the thread that calls it.
bool PostMessageTo(DWORD thread) { return PostThreadMessage(thread, WM_USER, 0, 0); }

// Readable now, without waiting.
bool Readable(const WakeDescriptor& wake) {
  pollfd fd{wake.Descriptor(), POLLIN, 0};
  // A zero timeout makes poll answer at once; true only when the one descriptor is reported ready.
  return ::poll(&fd, 1, 0) == 1;
}

}  // namespace

// What makes an armed descriptor readable: a post to the thread that armed
// it, a watched event set or a watched thread ended, now or before the
// arming. Posts to other threads, other events and anything after Disarm do
// not.
TEST(WakeDescriptor, TurnsReadableForItsThreadsMessagesAndItsObjects) {
  EnsureMessageQueue();
  const DWORD self = GetCurrentThreadId();
  HANDLE watched = CreateEvent(true, false);
  HANDLE other = CreateEvent(true, false);
  HANDLE gate = CreateEvent(true, false);
  HANDLE worker = CreateThread([&] {
    // The worker needs its own queue so the post to it can succeed and show that another thread's
    // messages leave this descriptor alone.
    EnsureMessageQueue();
    // The gate keeps the worker alive until the "thread's end" case releases it.
    WaitForSingleObject(gate, INFINITE);
    return DWORD{0};
  });
  const DWORD workerId = GetThreadId(worker);
  WakeDescriptor wake;
  // A negative descriptor would mean there is nothing to poll.
  ASSERT_GE(wake.Descriptor(), 0);

  wake.Arm({watched, worker});
  EXPECT_FALSE(Readable(wake));
  SetEvent(other);
  PostThreadMessage(workerId, WM_USER, 0, 0);
  EXPECT_FALSE(Readable(wake));

  struct Case {
    const char* what;
    std::function<void()> arrive;
  };
  const Case cases[] = {
      {"a post from another thread", [&] { JoinThread(CreateThread([&] { return DWORD(PostMessageTo(self)); })); }},
      {"the watched event", [&] { SetEvent(watched); }},
      {"the watched thread's end", [&] { SetEvent(gate), JoinThread(worker); }},
  };
  // The thread's end comes last: an ended thread stays signalled, so any later arming that watched
  // it would be readable at once.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetEvent(watched);
    // Resetting the event and draining the queue must come before arming, or whatever the previous
    // case left would make the descriptor readable straight away.
    DispatchPendingMessages();
    wake.Arm({watched, worker});
    wake.Clear();
    EXPECT_FALSE(Readable(wake));
    c.arrive();
    EXPECT_TRUE(Readable(wake));
    wake.Clear();
    EXPECT_FALSE(Readable(wake));
  }

  // Already there when armed: readable at once.
  PostThreadMessage(self, WM_USER, 0, 0);
  // Watching no objects, yet readable at once because a message was already queued for this
  // thread.
  wake.Arm({});
  EXPECT_TRUE(Readable(wake));
  wake.Clear();
  DispatchPendingMessages();
  SetEvent(watched);
  wake.Arm({watched});
  EXPECT_TRUE(Readable(wake));
  ResetEvent(watched);

  wake.Clear();
  // After Disarm, neither a post nor the watched event turns it readable.
  wake.Disarm();
  PostThreadMessage(self, WM_USER, 0, 0);
  SetEvent(watched);
  EXPECT_FALSE(Readable(wake));
  // Leaves this thread's queue empty again.
  DispatchPendingMessages();
}
