// Relay benchmark: delay from a ring write to the client's receive, and CPU
// per client at 128 kbit/s with 1, 10 and 50 clients, against icecast2
// serving the same stream to the same number of clients in the same run.
//
// Note on the comparison: the relay's clients share one ring, so each chunk
// reaches one of them; icecast2 sends every chunk to every client. Both CPU
// per client and CPU per delivered megabyte are printed.
#include "bench/relay_bench_icecast.h"
#include "bench/relay_bench_listeners.h"
#include "engine/application/application.h"
#include "engine/relay/relay_server.h"

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

using namespace relay_bench;

namespace {

constexpr int kWarmUpMs = 1000;
constexpr int kMeasureMs = 4000;

struct Result {
  double meanDelayMs = 0;
  double p95DelayMs = 0;
  double cpuSeconds = 0;
  long long bytes = 0;
  long arrivals = 0;
  int failed = 0;
};

double OwnCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Feeds numbered chunks at 128 kbit/s into `sink` while `clients` listeners
// read from the server on `port`, and measures the server's CPU through
// `cpuSeconds` over the measured window.
Result Measure(int port, int clients, const std::string& request, const std::function<void(const std::string&)>& sink,
               const std::function<double()>& cpuSeconds) {
  SharedRun* run = CreateSharedRun();
  std::atomic<bool> feeding{true};
  std::atomic<int> nextChunk{0};
  std::thread feeder([&] {
    auto due = std::chrono::steady_clock::now();
    for (std::uint32_t number = 0; feeding && number < kMaxChunks; ++number) {
      const std::string chunk = MakeChunk(number);
      run->sentNs[number] = NowNs();
      sink(chunk);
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
  result.p95DelayMs = run->p95DelayMs;
  result.cpuSeconds = cpuAfter - cpuBefore;
  result.bytes = run->bytes;
  result.arrivals = run->arrivals;
  result.failed = run->failedConnections;
  DestroySharedRun(run);
  return result;
}

Result MeasureRelay(int clients) {
  auto app = std::make_shared<Application>();
  app->m_relay->StartRelay(app.get());
  app->ResetRelayRing(128 * 1000 / 8 * 10);
  Result result = Measure(
      app->m_relay->GetServerPort(), clients, "GET / HTTP/1.0\r\nIcy-MetaData: 1\r\n\r\n",
      [&](const std::string& chunk) { app->WriteRelayRing(chunk.data(), static_cast<win::LONG>(chunk.size())); },
      OwnCpuSeconds);
  app->m_relay->StopRelay();
  return result;
}

Result MeasureIcecast(IcecastServer& icecast, int clients) {
  const int source = icecast.ConnectSource();
  if (source < 0) return Result{.failed = clients};
  Result result = Measure(
      icecast.Port(), clients, IcecastServer::kListenRequest,
      [&](const std::string& chunk) { send(source, chunk.data(), chunk.size(), MSG_NOSIGNAL); },
      [&] { return icecast.CpuSeconds(); });
  close(source);
  return result;
}

void Print(const char* name, int clients, const Result& r) {
  const double seconds = kMeasureMs / 1000.0;
  std::printf("  %-8s clients %2d: delay mean %7.1f ms, p95 %7.1f ms; CPU %6.3f%% per client; %6.2f MB delivered%s\n",
              name, clients, r.meanDelayMs, r.p95DelayMs, 100.0 * r.cpuSeconds / seconds / clients,
              static_cast<double>(r.bytes) / 1e6, r.failed ? " (some connections failed)" : "");
}

double Ratio(double ours, double reference) { return reference > 0 ? ours / reference : 0; }

}  // namespace

int main() {
  const std::string folder = std::filesystem::temp_directory_path() / ("relay-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  IcecastServer icecast;
  std::string error;
  const bool haveReference = icecast.Start(folder, FreeLoopbackPort(), &error);
  if (!haveReference) std::printf("icecast2 reference unavailable: %s\n", error.c_str());

  std::printf("relay vs icecast2, 128 kbit/s stream, %d ms measured per run\n", kMeasureMs);
  for (int clients : {1, 10, 50}) {
    const Result ours = MeasureRelay(clients);
    Print("relay", clients, ours);
    if (!haveReference) continue;
    const Result reference = MeasureIcecast(icecast, clients);
    Print("icecast2", clients, reference);
    const double oursPerMB = Ratio(ours.cpuSeconds, static_cast<double>(ours.bytes) / 1e6);
    const double referencePerMB = Ratio(reference.cpuSeconds, static_cast<double>(reference.bytes) / 1e6);
    std::printf("  ratio relay/icecast2 clients %2d: delay %.2f, CPU per client %.2f, CPU per MB delivered %.2f\n",
                clients, Ratio(ours.meanDelayMs, reference.meanDelayMs),
                Ratio(ours.cpuSeconds, reference.cpuSeconds), Ratio(oursPerMB, referencePerMB));
  }
  icecast.Stop();
  std::filesystem::remove_all(folder);
  return 0;
}
