// Relay benchmark: the relay against icecast2, both as server processes of
// their own fed by a source over loopback with the same 128 kbit/s stream,
// listened to by one client, as the relay is used: the player is its one
// listener. Per run: the delay from a chunk's hand-over to the source to its
// arrival at the listener, the server's CPU time (every thread of its
// process), and the bytes the listener got. The two servers run in turn,
// alternating which goes first, and each pair of runs gives the ratios.
//
// The servers' CPU is compared per megabyte delivered, with a goal. The delay
// is shown for information only: the relay pushes its ring to its listener on
// a 200 ms idle tick, which is required behaviour, so its delay is set by that
// tick and is no goal to meet.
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
constexpr int kMeasureMs = 2000;
constexpr int kPairs = 5;
constexpr int kListeners = 1;
// Per megabyte delivered, the relay stays within half as much again as icecast2.
constexpr double kGoal = 1.5;

struct Result {
  bool ok = false;
  double meanDelayMs = 0;
  double cpuSeconds = 0;
  long long bytes = 0;  // what the listener got
  int failed = 0;
};

// Feeds numbered chunks at 128 kbit/s into `source` while the listener reads
// from the server on `port`; the server's CPU through `cpuSeconds` over the
// measured window.
Result Measure(int port, int source, const std::string& request, const std::function<double()>& cpuSeconds) {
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

  const int listeners = StartListeners(run, port, kListeners, request);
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

Result MeasureServer(int port, int source, pid_t pid, const std::string& request) {
  if (source < 0) return Result{.failed = kListeners};
  Result result = Measure(port, source, request, [pid] { return bench::ProcessCpuSeconds(pid); });
  close(source);
  return result;
}

void Print(const char* name, const Result& r) {
  std::printf("  %-8s delay mean %7.1f ms; CPU %6.2f ms; %6.3f MB delivered%s\n", name, r.meanDelayMs,
              r.cpuSeconds * 1000, static_cast<double>(r.bytes) / 1e6, r.ok ? "" : " (failed)");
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

  std::printf("relay vs icecast2, 128 kbit/s stream, one listener, %d ms measured per run, runs in turn\n",
              kMeasureMs);
  int status = 0;
  std::vector<double> cpuRatios, delayRatios, relayDelays, icecastDelays;
  for (int pair = 0; pair < kPairs; ++pair) {
    Result ours, reference;
    auto runRelay = [&] {
      ours =
          MeasureServer(relay.Port(), relay.ConnectSource(), relay.Pid(), "GET / HTTP/1.0\r\nIcy-MetaData: 1\r\n\r\n");
      Print("relay", ours);
    };
    auto runIcecast = [&] {
      if (!haveReference) return;
      reference = MeasureServer(icecast.Port(), icecast.ConnectSource(), icecast.Pid(), IcecastServer::kListenRequest);
      Print("icecast2", reference);
    };
    // Neither server always runs in the other's wake.
    if (pair % 2 == 0) {
      runRelay();
      runIcecast();
    } else {
      runIcecast();
      runRelay();
    }
    if (!ours.ok) status = 1;
    if (!ours.ok || !reference.ok) continue;
    cpuRatios.push_back(CpuPerMegabyte(ours) / CpuPerMegabyte(reference));
    relayDelays.push_back(ours.meanDelayMs);
    icecastDelays.push_back(reference.meanDelayMs);
    if (reference.meanDelayMs > 0) delayRatios.push_back(ours.meanDelayMs / reference.meanDelayMs);
  }
  std::printf("mean delay: relay %.1f ms, icecast2 %.1f ms (medians)\n", bench::Median(relayDelays),
              bench::Median(icecastDelays));
  bench::PrintRatios("relay CPU per MB delivered, 1 listener", "icecast2 serving the same stream", cpuRatios, kGoal);
  bench::PrintInformation("relay mean delay, 1 listener", "icecast2 serving the same stream", delayRatios,
                          "the relay's 200 ms push tick is required behaviour");
  icecast.Stop();
  relay.Stop();
  std::filesystem::remove_all(folder);
  return status;
}
