// A termination signal sets the process's "asked to end" event without the
// GUI thread, which may be stuck in a transfer that only this event ends, and
// is announced on the GUI thread once its events run. Signals raised before
// the reader exists wait for it and make one request.
#include "player/startup/termination_signals.h"

#include "platform/win/end_request.h"
#include "platform/win/waitable.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

namespace player {
namespace {

// Runs the GUI thread's events until `done` holds; false after ten seconds.
bool PumpUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(TerminationRequest, SetsTheEndEventWhileTheGuiThreadIsBusyThenAnnouncesOnce) {
  int argc = 1;
  char name[] = "termination_request_test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  InstallTerminationSignals();
  int announced = 0;
  {
    TerminationSignals endSignals;
    QObject::connect(&endSignals, &TerminationSignals::EndRequested, [&announced] { ++announced; });
    raise(SIGTERM);
    // Blocked as in the catalog check: none of this thread's events run.
    EXPECT_EQ(win::WaitForSingleObject(win::EndRequestedEvent(), 10000), win::WAIT_OBJECT_0);
    EXPECT_EQ(announced, 0);
    EXPECT_TRUE(PumpUntil([&] { return announced == 1; }));
  }

  raise(SIGTERM);
  raise(SIGHUP);
  raise(SIGINT);
  TerminationSignals endSignals;
  QObject::connect(&endSignals, &TerminationSignals::EndRequested, [&announced] { ++announced; });
  EXPECT_TRUE(PumpUntil([&] { return announced == 2; }));
  // Nothing else is on its way: more rounds of events announce nothing.
  const auto settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  PumpUntil([settled] { return std::chrono::steady_clock::now() >= settled; });
  EXPECT_EQ(announced, 2);
}

}  // namespace
}  // namespace player
