/*
 * Checks the win layer's threading primitives against the Win32 behaviour they model. Manual-reset
 * events stay set, while auto-reset events are taken by one wait. Wait-any returns the index of
 * the object that fired, and timeouts are kept. Thread handles signal on exit and carry the exit
 * code. A thread runs to its end with no join, and CriticalSection is both recursive and
 * exclusive.
 */
#include "platform/win/critical_section.h"
#include "platform/win/thread.h"
#include "platform/win/tick.h"
#include "platform/win/waitable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace win;

TEST(Events, ManualResetStaysSignalledAutoResetIsTakenByOneWait) {
  HANDLE manual = CreateEvent(true, false);
  // CreateEvent(manualReset, initiallySet): this one auto-resets and starts unset.
  HANDLE automatic = CreateEvent(false, false);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
  SetEvent(manual);
  SetEvent(automatic);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);
  // The first successful wait cleared the auto-reset event.
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);
  ResetEvent(manual);
  EXPECT_FALSE(IsSignalled(manual));
}

TEST(Events, WaitForAnyReportsTheFirstSignalledIndex) {
  HANDLE a = CreateEvent(true, false);
  HANDLE b = CreateEvent(true, false);
  HANDLE both[] = {a, b};
  HANDLE setter = CreateThread([&] {
    Sleep(20);
    SetEvent(b);
    return DWORD{0};
  });
  // Wait-any: only b is set, so the index is 1.
  EXPECT_EQ(WaitForMultipleObjects(2, both, false, 5000), WAIT_OBJECT_0 + 1);
  JoinThread(setter);
  // Wait-all needs a too, which is never set, so the wait times out after 10 ms.
  EXPECT_EQ(WaitForMultipleObjects(2, both, true, 10), WAIT_TIMEOUT);
}

TEST(Events, TimeoutIsHonoured) {
  HANDLE never = CreateEvent(true, false);
  const DWORD start = GetTickCount();
  EXPECT_EQ(WaitForSingleObject(never, 50), WAIT_TIMEOUT);
  // 45 rather than 50 allows for tick granularity; the unsigned subtraction still works if the
  // tick count wraps.
  EXPECT_GE(GetTickCount() - start, 45u);
}

TEST(Threads, HandleSignalsAtEndWithExitCodeAndDistinctIds) {
  HANDLE go = CreateEvent(true, false);
  DWORD id = 0;
  HANDLE thread = CreateThread(
      [&] {
        WaitForSingleObject(go, INFINITE);
        // 0x1234 cannot be mistaken for 0 or for STILL_ACTIVE.
        return DWORD{0x1234};
      },
      &id);
  ASSERT_TRUE(thread);
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, GetCurrentThreadId());
  EXPECT_EQ(GetThreadId(thread), id);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  // While the thread is blocked on go, the exit code reads STILL_ACTIVE.
  EXPECT_EQ(code, STILL_ACTIVE);
  SetEvent(go);
  EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
  JoinThread(thread);
  JoinThread(thread);  // a second join is harmless
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 0x1234u);
}

TEST(Threads, DroppingEveryHandleLetsTheThreadFinishOnItsOwn) {
  std::atomic<bool> ran{false};
  HANDLE done = CreateEvent(true, false);
  {
    // The handle leaves scope without a join; the done event is the only way left to see that the
    // thread ran.
    HANDLE thread = CreateThread([&] {
      Sleep(20);
      ran = true;
      SetEvent(done);
      return DWORD{0};
    });
  }
  EXPECT_EQ(WaitForSingleObject(done, 5000), WAIT_OBJECT_0);
  EXPECT_TRUE(ran);
}

// Each thread reads the counter, gives the processor away, and writes it back
// one higher, all inside the (twice taken) lock: without exclusion another
// thread runs in that window, and updates get lost and overlap.
TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads) {
  CriticalSection cs;
  constexpr int kThreads = 4;
  constexpr int kRounds = 2000;
  int counter = 0;
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  auto work = [&] {
    for (int i = 0; i < kRounds; ++i) {
      Lock outer(cs);
      Lock inner(cs);
      // A nonzero value before the increment means another thread is inside the locked section
      // too.
      if (inside.fetch_add(1) != 0) overlapped = true;
      const int seen = counter;
      std::this_thread::yield();
      counter = seen + 1;
      inside.fetch_sub(1);
    }
    return DWORD{0};
  };
  std::vector<HANDLE> threads;
  for (int t = 0; t < kThreads; ++t) threads.push_back(CreateThread(work));
  for (const HANDLE& thread : threads) JoinThread(thread);
  EXPECT_FALSE(overlapped);
  // Any lost update leaves the total below 4 × 2000 = 8000.
  EXPECT_EQ(counter, kThreads * kRounds);
}
