// Relay benchmark: the relay against icecast2, both as server processes of
// their own fed by a source over loopback with the same 128 kbit/s stream,
// listened to by 1 and by 10 clients. Per run: the delay from a chunk's
// hand-over to the source to its arrival at a listener, the server's CPU
// time (every thread of its process), and the bytes each listener got. The
// two servers run in turn, and each pair of runs gives the ratios.
//
// The relay's listeners share one ring, so each chunk reaches one of them,
// while icecast2 sends every chunk to every listener: the servers' CPU is
// therefore compared per megabyte delivered, not per listener.
#include "bench/bench_measure.h"
#include "bench/relay_bench_icecast.h"
#include "bench/relay_bench_listeners.h"
#include "bench/relay_bench_relay.h"

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace relay_bench;

namespace {

constexpr int kWarmUpMs = 300;
constexpr int kMeasureMs = 1000;
constexpr int kPairs = 3;
// Per megabyte delivered and in delay, the relay stays within half as much
// again as icecast2.
constexpr double kGoal = 1.5;

struct Result {
  bool ok = false;
  double meanDelayMs = 0;
  double cpuSeconds = 0;
  long long bytes = 0;  // all listeners together
  int failed = 0;
};

// Feeds numbered chunks at 128 kbit/s into `source` while `clients`
// listeners read from the server on `port`; the server's CPU through
// `cpuSeconds` over the measured window.
Result Measure(int port, int source, int clients, const std::string& request,
               const std::function<double()>& cpuSeconds) {
  SharedRun* run = CreateSharedRun();
  std::atomic<bool> feeding{true};
  std::atomic<int> nextChunk{0};
  std::thread feeder([&] {
    auto due = std::chrono::steady_clock::now();
    for (std::uint32_t number = 0; feeding && number < kMaxChunks; ++number) {
      const std::string chunk = MakeChunk(number);
      run->sentNs[number] = NowNs();
      send(source, chunk.data(), chunk.size(), MSG_NOSIGNAL);
      nextChunk = static_cast<int>(number) + 1;
      due += std::chrono::milliseconds(kChunkIntervalMs);
      std::this_thread::sleep_until(due);
    }
  });

  const int listeners = StartListeners(run, port, clients, request);
  while (!run->connected) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(kWarmUpMs));
  run->firstMeasured = nextChunk.load();
  const double cpuBefore = cpuSeconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(kMeasureMs));
  const double cpuAfter = cpuSeconds();
  run->stop = 1;
  waitpid(listeners, nullptr, 0);
  feeding = false;
  feeder.join();

  Result result;
  result.meanDelayMs = run->meanDelayMs;
  result.cpuSeconds = cpuAfter - cpuBefore;
  result.bytes = run->bytes;
  result.failed = run->failedConnections;
  result.ok = result.failed == 0 && result.bytes > 0 && result.cpuSeconds > 0;
  DestroySharedRun(run);
  return result;
}

Result MeasureServer(int port, int source, pid_t pid, int clients, const std::string& request) {
  if (source < 0) return Result{.failed = clients};
  Result result = Measure(port, source, clients, request, [pid] { return bench::ProcessCpuSeconds(pid); });
  close(source);
  return result;
}

void Print(const char* name, int clients, const Result& r) {
  std::printf("  %-8s clients %2d: delay mean %7.1f ms; CPU %6.2f ms; %6.3f MB per listener, %6.3f MB in all%s\n",
              name, clients, r.meanDelayMs, r.cpuSeconds * 1000, static_cast<double>(r.bytes) / 1e6 / clients,
              static_cast<double>(r.bytes) / 1e6, r.ok ? "" : " (failed)");
}

double CpuPerMegabyte(const Result& r) { return r.cpuSeconds / (static_cast<double>(r.bytes) / 1e6); }

}  // namespace

int main() {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each run's line as it comes
  // A reader of the output that goes away must not end this program before
  // it has stopped its servers.
  std::signal(SIGPIPE, SIG_IGN);
  std::string error;
  // Forked first, while this process has no thread of its own.
  RelayProcess relay;
  if (!relay.Start(&error)) {
    std::fprintf(stderr, "relay: %s\n", error.c_str());
    return 1;
  }
  const std::string folder = std::filesystem::temp_directory_path() / ("relay-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  IcecastServer icecast;
  const bool haveReference = icecast.Start(folder, FreeLoopbackPort(), &error);
  if (!haveReference) std::printf("icecast2 reference unavailable: %s\n", error.c_str());

  std::printf("relay vs icecast2, 128 kbit/s stream, %d ms measured per run, runs in turn\n", kMeasureMs);
  int status = 0;
  for (int clients : {1, 10}) {
    std::vector<double> cpuRatios;
    std::vector<double> delayRatios;
    for (int pair = 0; pair < kPairs; ++pair) {
      const Result ours = MeasureServer(relay.Port(), relay.ConnectSource(), relay.Pid(), clients,
                                        "GET / HTTP/1.0\r\nIcy-MetaData: 1\r\n\r\n");
      Print("relay", clients, ours);
      if (!ours.ok) status = 1;
      if (!haveReference) continue;
      const Result reference = MeasureServer(icecast.Port(), icecast.ConnectSource(), icecast.Pid(), clients,
                                             IcecastServer::kListenRequest);
      Print("icecast2", clients, reference);
      if (!ours.ok || !reference.ok) continue;
      cpuRatios.push_back(CpuPerMegabyte(ours) / CpuPerMegabyte(reference));
      if (reference.meanDelayMs > 0) delayRatios.push_back(ours.meanDelayMs / reference.meanDelayMs);
    }
    const std::string listeners = std::to_string(clients) + (clients == 1 ? " listener" : " listeners");
    bench::PrintRatios("relay CPU per MB delivered, " + listeners, "icecast2 serving the same stream", cpuRatios,
                       kGoal);
    bench::PrintRatios("relay mean delay, " + listeners, "icecast2 serving the same stream", delayRatios, kGoal);
  }
  icecast.Stop();
  relay.Stop();
  std::filesystem::remove_all(folder);
  return status;
}
