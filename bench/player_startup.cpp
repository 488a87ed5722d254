// Time from program start to the main window on the screen, against a bare Qt
// window program, in alternated pairs of runs. Both are programs of their own
// started on the same X server (Xvfb) with a window manager; each run is timed
// from just before the program is started to the moment the display reports
// its window visible (a second client of the display watches for it), and the
// program is then stopped.
#include "bench/player_bench_common.h"
#include "bench/player_startup_map_watch.h"
#include "bench/player_startup_titles.h"
#include "tests/e2e/support/child_process.h"
#include "tests/player/support/xvfb_session.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kRuns = 7;
constexpr int kWindowTimeoutMs = 30000;
// The main window (database, engine, skin, catalog check) is on the screen
// within twice the time a program takes to show a bare window.
constexpr double kGoal = 2.0;

// Milliseconds from the start of `program` to its window titled `title`
// visible; -1 when it did not appear.
double TimedStart(player_bench::MapWatch& watch, const std::string& program, const char* title,
                                 const std::string& log) {
  e2e::ChildProcess child;
  const auto started = std::chrono::steady_clock::now();
  if (!child.Start({program}, log)) return -1;
  const auto visible = watch.WaitForVisible(title, kWindowTimeoutMs);
  child.Stop();
  if (!visible) return -1;
  return std::chrono::duration<double, std::milli>(*visible - started).count();
}

bool WaitForWindowManager(player_bench::MapWatch& watch) {
  for (int tries = 0; tries < 150; ++tries) {
    if (watch.WindowManagerRuns()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

}  // namespace

int main() {
  if (!player_bench::PrepareDataFolder()) {
    std::fprintf(stderr, "the engine library could not be registered\n");
    return 1;
  }
  player::XvfbSession x;
  if (!x.Start("1024x768x24")) {
    std::fprintf(stderr, "Xvfb did not start\n");
    return 1;
  }
  x.Run({"openbox", "--sm-disable"});
  player_bench::MapWatch watch(x.Display());
  if (!watch.Connected() || !WaitForWindowManager(watch)) {
    std::fprintf(stderr, "no window manager on the display %s\n", x.Display().c_str());
    return 1;
  }

  const std::string player = player_bench::BuildFolder() + "/tolvarine";
  const std::string bare = player_bench::BuildFolder() + "/bench/player_startup_bare_window";
  const std::string log = std::string(std::getenv("XDG_DATA_HOME")) + "/startup.log";
  auto startPlayer = [&] { return TimedStart(watch, player, player_bench::kMainWindowTitle, log); };
  auto startBare = [&] { return TimedStart(watch, bare, player_bench::kBareWindowTitle, log); };

  // One start of each first: neither pays for a cold disk cache, and the
  // player's first start has made its database.
  if (startPlayer() < 0 || startBare() < 0) {
    std::fprintf(stderr, "a first start showed no window; see %s\n", log.c_str());
    return 1;
  }
  const std::vector<bench::Pair> runs = bench::AlternatedPairs(kRuns, startPlayer, startBare);
  if (bench::AnyFailed(runs)) {
    std::fprintf(stderr, "a start showed no window; see %s\n", log.c_str());
    return 1;
  }
  for (size_t run = 0; run < runs.size(); ++run) {
    std::printf("run %zu: main window visible after %.1f ms, bare Qt window after %.1f ms\n", run + 1, runs[run].ours,
                runs[run].reference);
  }
  const bench::Pair medians = bench::Medians(runs);
  std::printf("medians: main window %.1f ms, bare Qt window %.1f ms\n", medians.ours, medians.reference);
  bench::PrintRatios("start-up to the main window visible, Xvfb", "a bare Qt window program visible",
                     bench::Ratios(runs), kGoal);
  return 0;
}
