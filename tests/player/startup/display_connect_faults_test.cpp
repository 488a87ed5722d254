// Faults while the toolkit connects, each in a process of its own: the GUI
// thread's with the display gone ends the program as a lost display does; a
// fault of another thread stays the fault it is, and leaves the GUI thread's
// loss handling on.
#include "player/startup/display_connect_faults.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <string_view>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace player {
namespace {

std::atomic<int> g_heardByTheHandlerBefore{0};

extern "C" void HandlerBefore(int) { ++g_heardByTheHandlerBefore; }

bool DisplayGone() { return true; }

void Say(std::string_view line) {
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
}

[[noreturn]] void EndForLoss() {
  Say("the display went away\n");
  _exit(1);
}

[[noreturn]] void Fail(std::string_view why) {
  Say(why);
  _exit(3);
}

void FaultOnAnotherThread() {
  std::thread([] { ::raise(SIGSEGV); }).join();
}

TEST(DisplayConnectFaultsDeathTest, AFaultOfAnotherThreadStaysItsOwnAndLeavesTheLossHandlingOn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // With a handler in place before: it hears the other thread's fault, and
  // the GUI thread's fault after it is still the lost display.
  EXPECT_EXIT(
      {
        struct sigaction before {};
        before.sa_handler = HandlerBefore;
        sigemptyset(&before.sa_mask);
        sigaction(SIGSEGV, &before, nullptr);
        CatchFaultsWhileConnecting(DisplayGone, EndForLoss);
        FaultOnAnotherThread();
        if (g_heardByTheHandlerBefore != 1) Say("the handler in place before did not hear the other thread's fault\n");
        ::raise(SIGSEGV);
        Fail("the GUI thread's fault with the display gone did not end the program\n");
      },
      ::testing::ExitedWithCode(1), "^the display went away\n$");
  // With the default action: the other thread's fault ends the process as a fault.
  EXPECT_EXIT(
      {
        const rlimit noCore{};
        setrlimit(RLIMIT_CORE, &noCore);
        CatchFaultsWhileConnecting(DisplayGone, EndForLoss);
        FaultOnAnotherThread();
        Fail("the other thread's fault did not end the process\n");
      },
      ::testing::KilledBySignal(SIGSEGV), "^$");
}

}  // namespace
}  // namespace player
