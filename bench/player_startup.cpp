// Time from program start to the main window shown, against a bare Qt window
// program, in alternating runs. Both are this program started again in one
// of two modes; each child ends at once when its window is shown, and the
// time is the child's whole life, from its start to its end.
#include "bench/player_bench_common.h"
#include "player/engine_client/qt_host_loop.h"
#include "player/main_window/frmMain.h"
#include "player/startup/frmSetupVerification.h"
#include "tests/e2e/support/child_process.h"

#include <QApplication>
#include <QWidget>

#include <chrono>
#include <cstring>

namespace {

constexpr int kRuns = 7;
// The main window (database, engine, skin) is shown within three times the
// life of a program that shows a bare window.
constexpr double kGoal = 3.0;

int RunPlayer(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  player::InstallQtHostLoop();
  auto* check = new player::frmSetupVerification;
  check->Form_Load(QString());
  const bool shown = check->MainWindow() && check->MainWindow()->isVisible();
  std::_Exit(shown ? 0 : 1);
}

int RunBareWindow(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.resize(491, 300);
  window.show();
  std::_Exit(window.isVisible() ? 0 : 1);
}

double TimedRun(const std::string& self, const char* mode, const std::string& log) {
  const auto started = std::chrono::steady_clock::now();
  if (!e2e::RunProgram({self, mode}, log, 60000)) return -1;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--player") == 0) return RunPlayer(argc, argv);
  if (argc > 1 && std::strcmp(argv[1], "--bare") == 0) return RunBareWindow(argc, argv);
  if (!player_bench::PrepareDataFolder()) {
    std::fprintf(stderr, "the engine library could not be registered\n");
    return 1;
  }
  const std::string self = bench::OwnExecutable();
  const std::string log = std::string(std::getenv("XDG_DATA_HOME")) + "/startup.log";
  // One start of each first, so that neither pays for a cold disk cache.
  TimedRun(self, "--player", log);
  TimedRun(self, "--bare", log);
  std::vector<double> ratios;
  for (int run = 0; run < kRuns; ++run) {
    const double player = TimedRun(self, "--player", log);
    const double bare = TimedRun(self, "--bare", log);
    if (player < 0 || bare <= 0) {
      std::fprintf(stderr, "a start failed; see %s\n", log.c_str());
      return 1;
    }
    std::printf("run %d: main window shown after %.1f ms, bare Qt window after %.1f ms\n", run + 1, player, bare);
    ratios.push_back(player / bare);
  }
  bench::PrintRatios("start-up to main window shown", "a bare Qt window program shown", ratios, kGoal);
  return 0;
}
