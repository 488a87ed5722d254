// Time from choosing a station to the media player's playing state (3) on a
// local station: the main window with the real engine (directory lookup,
// stream, relay, playbin), against gst-launch-1.0's playbin on the station's
// own address, in alternating runs of the same run.
#include "bench/player_bench_common.h"
#include "player/common/message_box.h"
#include "player/engine_client/qt_host_loop.h"
#include "player/main_window/frmMain.h"
#include "platform/mediaplayer/media_player.h"
#include "tests/e2e/support/child_process.h"
#include "tests/e2e/support/fast_station.h"
#include "tests/e2e/support/local_services.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <thread>

namespace {

constexpr int kRuns = 7;
constexpr int kTimeoutMs = 20000;
// The directory lookup, the stream and the relay add at most half as much
// again to what playbin alone takes on the station's address.
constexpr double kGoal = 1.5;

// Ms until playbin in gst-launch reports the playing state; -1 on failure.
double GstLaunchToPlaying(const std::string& url, const std::string& log) {
  QFile::remove(QString::fromStdString(log));
  QElapsedTimer clock;
  clock.start();
  e2e::ChildProcess launch;
  if (!launch.Start({"gst-launch-1.0", "-m", "playbin", "uri=" + url, "audio-sink=fakesink"}, log)) return -1;
  QFile file(QString::fromStdString(log));
  while (clock.elapsed() < kTimeoutMs) {
    if (file.isOpen() || file.open(QIODevice::ReadOnly)) {
      file.seek(0);
      for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.contains("\"playbin0\" (state-changed)") && line.contains("new-state=(GstState)playing")) {
          const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
          launch.Stop();
          return ms;
        }
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return -1;
}

// Ms from choosing the station until the window's media player plays; -1 on failure.
double WindowToPlaying(player::frmMain& main) {
  main.DisplayMessage(QString(), {.bStop = true, .bVisibleStop = false});  // not playing, power on
  QEventLoop loop;
  bool playing = false;
  auto connection = QObject::connect(&main.Session().Player(), &mediaplayer::MediaPlayer::PlayStateChange, &loop, [&](int state) {
    if (state == mediaplayer::kPlayStatePlaying) {
      playing = true;
      loop.quit();
    }
  });
  QTimer::singleShot(kTimeoutMs, &loop, &QEventLoop::quit);
  QElapsedTimer clock;
  clock.start();
  main.mnuStation_MenuItemSelected();
  if (!playing) loop.exec();
  const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  QObject::disconnect(connection);
  return playing ? ms : -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (!player_bench::PrepareDataFolder()) {
    std::fprintf(stderr, "the engine library could not be registered\n");
    return 1;
  }
  if (!e2e::HaveProgram("gst-launch-1.0") || !e2e::HaveProgram("ffmpeg") || !e2e::HaveProgram("python3")) {
    std::fprintf(stderr, "gst-launch-1.0, ffmpeg or python3 is missing\n");
    return 1;
  }
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  player::InstallQtHostLoop();
  player::SetMessageBoxScript([](const player::MessageBoxRequest& request) {
    std::fprintf(stderr, "message: %s\n", request.text.toUtf8().constData());
    return 1;
  });

  const std::string folder = std::string(std::getenv("XDG_DATA_HOME"));
  e2e::IcyBroadcast broadcast;
  broadcast.Add("Bench - One", e2e::ToneMp3(folder, 440, 40)).Add("Bench - Two", e2e::ToneMp3(folder, 550, 40));
  icy_station::ScriptedStation station({e2e::PacedBroadcast(broadcast, 1)});
  e2e::LocalService directory;
  if (!e2e::StartDirectoryService(directory, e2e::SampleStationsFile(), station.Url("/live"), folder)) {
    std::fprintf(stderr, "the directory service did not start\n");
    return 1;
  }
  setenv("TOLVARINE_DIRECTORY_HOST", directory.HostAndPort().c_str(), 1);

  auto* main = new player::frmMain;
  main->Form_Load(QString());
  main->Session().ChooseStation(e2e::kPickedStationName, e2e::kPickedStationKbps);

  const std::string log = folder + "/gst-launch.log";
  // One of each first, so that neither pays for loading the plugins.
  WindowToPlaying(*main);
  GstLaunchToPlaying(station.Url("/live"), log);
  std::vector<double> ratios;
  for (int run = 0; run < kRuns; ++run) {
    const double ours = WindowToPlaying(*main);
    const double reference = GstLaunchToPlaying(station.Url("/live"), log);
    if (ours < 0 || reference <= 0) {
      std::fprintf(stderr, "run %d did not reach playing (window %.1f ms, gst-launch %.1f ms)\n", run + 1, ours,
                   reference);
      return 1;
    }
    std::printf("run %d: window playing after %.1f ms, gst-launch playbin after %.1f ms\n", run + 1, ours, reference);
    ratios.push_back(ours / reference);
  }
  bench::PrintRatios("station chosen to playing", "gst-launch-1.0 playbin on the station's address", ratios, kGoal);
  main->close();
  delete main;
  directory.Stop();
  return 0;
}
