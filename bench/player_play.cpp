// What playing one station costs: the program itself (engine registered,
// fake audio sink) playing a local station, against gst-launch-1.0's playbin
// playing the same station address into the same sink. Both run as processes
// of their own, side by side; the CPU of each whole process tree is read from
// outside over slices of steady playing that alternate between them.
#include "bench/player_bench_common.h"
#include "tests/e2e/support/child_process.h"
#include "tests/e2e/support/icecast_station.h"
#include "tests/e2e/support/local_services.h"
#include "tests/e2e/support/process_state.h"
#include "tests/e2e/support/wait_until.h"

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <thread>
#include <utility>

namespace {

constexpr int kRuns = 7;
// Time for both sides to reach steady playing once they are connected
// (buffering, the first title, the name scroll's first cycle).
constexpr int kSettleMs = 10000;
// Each run measures ten seconds of playing of each side, in one-second
// slices that alternate between the sides, so that both meet the same
// conditions of the machine.
constexpr int kSliceMs = 1000;
constexpr int kSlicesPerSide = 10;
constexpr int kConnectPatienceMs = 20000;
constexpr int kReconnectPatienceMs = 2000;
// The station's one track lasts through every window of both sides.
constexpr int kTrackSeconds = 120 + kRuns * 2 * kSlicesPerSide * kSliceMs / 1000;
// The directory lookup, the stream, the track file, the relay and the
// window add at most half as much again to what playbin alone costs.
constexpr double kGoal = 1.5;
// The same sink on both sides, playing in real time.
constexpr const char* kAudioSink = "fakesink sync=true";

// The pids of `root` and of every process below it.
std::vector<pid_t> ProcessTree(pid_t root) {
  std::vector<std::pair<pid_t, pid_t>> parents;  // (pid, parent pid)
  if (DIR* proc = opendir("/proc")) {
    while (const dirent* entry = readdir(proc)) {
      const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
      if (pid <= 0) continue;
      std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
      std::string line;
      if (!std::getline(stat, line)) continue;
      // "pid (name) state ppid ...": the name may hold blanks and parentheses.
      std::istringstream rest(line.substr(line.rfind(')') + 1));
      std::string state;
      pid_t parent = 0;
      if (rest >> state >> parent) parents.emplace_back(pid, parent);
    }
    closedir(proc);
  }
  std::vector<pid_t> tree = {root};
  for (size_t i = 0; i < tree.size(); ++i) {
    for (const auto& [pid, parent] : parents) {
      if (parent == tree[i]) tree.push_back(pid);
    }
  }
  return tree;
}

double TreeCpuSeconds(pid_t root) {
  double total = 0;
  for (pid_t pid : ProcessTree(root)) total += bench::ProcessCpuSeconds(pid);
  return total;
}

// The established TCP connections of a process: (local, remote) as
// /proc's table writes them ("0100007F:3E99").
std::set<std::pair<std::string, std::string>> EstablishedConnections(pid_t pid) {
  std::set<std::pair<std::string, std::string>> connections;
  for (const e2e::TcpSocket& socket : e2e::TcpSocketsOf(pid)) {
    if (socket.state == "01") connections.emplace(socket.local, socket.remote);
  }
  return connections;
}

// The process listens to the station on 127.0.0.1:`port`.
bool ConnectedToStation(pid_t pid, int port) {
  char remote[32];
  std::snprintf(remote, sizeof remote, "0100007F:%04X", port);
  for (const auto& connection : EstablishedConnections(pid)) {
    if (connection.second == remote) return true;
  }
  return false;
}

// The process holds both ends of a connection: the program's media player
// playing from the program's own relay.
bool PlaysFromItself(pid_t pid) {
  const auto connections = EstablishedConnections(pid);
  for (const auto& [local, remote] : connections) {
    if (connections.count({remote, local})) return true;
  }
  return false;
}

// One side playing: a process and how to tell that it plays.
class Player {
 public:
  Player(std::vector<std::string> argv, std::function<bool(pid_t)> playing)
      : argv_(std::move(argv)), playing_(std::move(playing)) {}

  // Starts it and waits until it plays.
  bool Start(const std::string& log) {
    if (!process_.Start(argv_, log)) return false;
    return e2e::WaitUntil([&] { return playing_(process_.Pid()) || !process_.Running(); }, kConnectPatienceMs) &&
           Plays();
  }
  bool Plays() { return process_.Running() && playing_(process_.Pid()); }
  // The CPU its process tree has spent so far.
  double Cpu() { return TreeCpuSeconds(process_.Pid()); }
  // Still playing, or again after a moment (a connection being made again).
  bool GoesOnPlaying() {
    return e2e::WaitUntil([&] { return Plays(); }, kReconnectPatienceMs);
  }
  bool Ended() { return !process_.Running(); }

 private:
  std::vector<std::string> argv_;
  std::function<bool(pid_t)> playing_;
  e2e::ChildProcess process_;
};

}  // namespace

int main(int argc, char** argv) {
  // --serve: only the station and the directory (the station's track lasts a
  // few minutes), and how to run either side against them by hand, to
  // profile one of them; until interrupted.
  const bool serveOnly = argc > 1 && std::string(argv[1]) == "--serve";
  setenv("TOLVARINE_AUDIO_SINK", kAudioSink, 1);
  setenv("TOLVARINE_SOURCE_DIR", TOLVARINE_SOURCE_DIR, 0);
  if (!player_bench::PrepareDataFolder()) {
    std::fprintf(stderr, "the engine library could not be registered\n");
    return 1;
  }
  if (!e2e::HaveProgram("gst-launch-1.0") || !e2e::HaveProgram("python3") || !e2e::IcecastStation::Available()) {
    std::fprintf(stderr, "gst-launch-1.0, python3, icecast2, ezstream, lame or ffmpeg is missing\n");
    return 1;
  }
  const std::string folder = std::string(std::getenv("XDG_DATA_HOME"));
  // A real server streaming one long track in real time: no title change
  // falls into any run.
  e2e::IcecastStation station;
  if (!station.MakeTracks("playlist.m3u", {{"Bench", "Steady"}}, {kTrackSeconds}) || !station.StartServer() ||
      !station.StartSource("playlist.m3u")) {
    std::fprintf(stderr, "the station did not start\n%s\n", station.Diagnostics().c_str());
    return 1;
  }
  e2e::LocalService directory;
  if (!e2e::StartDirectoryService(directory, e2e::SampleStationsFile(), station.Url(), folder)) {
    std::fprintf(stderr, "the directory service did not start\n");
    return 1;
  }
  setenv("TOLVARINE_DIRECTORY_HOST", directory.HostAndPort().c_str(), 1);
  // The program tunes into the station a station file names.
  const std::string stationFile = folder + "/station.txt";
  std::ofstream(stationFile) << e2e::kPickedStationName << "\n" << e2e::kPickedStationKbps << "\n";

  const std::vector<std::string> program = {player_bench::BuildFolder() + "/tolvarine", stationFile};
  const std::vector<std::string> playbin = {"gst-launch-1.0", "playbin", "uri=" + station.Url(),
                                            std::string("audio-sink=") + kAudioSink};
  if (serveOnly) {
    std::printf(
        "XDG_DATA_HOME=%s TOLVARINE_DIRECTORY_HOST=%s TOLVARINE_CATALOG_HOST=%s TOLVARINE_AUDIO_SINK='%s' "
        "QT_QPA_PLATFORM=%s %s %s\n",
        folder.c_str(), directory.HostAndPort().c_str(), std::getenv("TOLVARINE_CATALOG_HOST"), kAudioSink,
        std::getenv("QT_QPA_PLATFORM"), program[0].c_str(), program[1].c_str());
    std::printf("gst-launch-1.0 playbin uri=%s audio-sink='%s'\n", station.Url().c_str(), kAudioSink);
    std::fflush(stdout);
    pause();
    return 0;
  }
  const auto listens = [&station](pid_t pid) { return ConnectedToStation(pid, station.Port()); };
  Player ours(program, PlaysFromItself);
  Player reference(playbin, listens);
  // Both play all along; their slices alternate, each run starting with the
  // side that the run before started with second.
  if (!ours.Start(folder + "/program.log") || !reference.Start(folder + "/gst-launch.log")) {
    std::fprintf(stderr, "a side did not start playing; logs in %s\n", folder.c_str());
    return 1;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
  std::vector<double> ratios;
  for (int run = 1; run <= kRuns; ++run) {
    double oursCpu = 0, referenceCpu = 0;
    for (int slice = 0; slice < 2 * kSlicesPerSide; ++slice) {
      const bool oursNow = (slice + run) % 2 == 1;
      Player& side = oursNow ? ours : reference;
      const double before = side.Cpu();
      std::this_thread::sleep_for(std::chrono::milliseconds(kSliceMs));
      (oursNow ? oursCpu : referenceCpu) += side.Cpu() - before;
    }
    for (Player* side : {&ours, &reference}) {
      if (!side->GoesOnPlaying()) {
        std::fprintf(stderr, "run %d: %s stopped playing (%s); logs in %s\n", run,
                     side == &ours ? "the program" : "gst-launch", side->Ended() ? "it ended" : "it runs",
                     folder.c_str());
        return 1;
      }
    }
    if (referenceCpu <= 0) {
      std::fprintf(stderr, "run %d: gst-launch spent no CPU at all\n", run);
      return 1;
    }
    std::printf("run %d: program %.3f s CPU, gst-launch playbin %.3f s CPU in %d s of playing each\n", run, oursCpu,
                referenceCpu, kSlicesPerSide * kSliceMs / 1000);
    std::fflush(stdout);
    ratios.push_back(oursCpu / referenceCpu);
  }
  bench::PrintRatios("CPU of playing one station, whole process tree",
                     "gst-launch-1.0 playbin on the station's address, same sink", ratios, kGoal);
  directory.Stop();
  return 0;
}
