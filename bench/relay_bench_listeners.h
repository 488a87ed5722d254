// The listening side of the relay benchmark: a child process that holds N
// connections to a stream server, reads everything, and measures how long
// each numbered chunk took from being handed to the server to arriving.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace relay_bench {

// One chunk every 100 ms of 1600 bytes is 128 kbit/s.
constexpr int kChunkBytes = 1600;
constexpr int kChunkIntervalMs = 100;
constexpr int kMaxChunks = 4096;
// Every chunk starts with this marker and its 32-bit number.
constexpr char kMarker[] = "TLVR";

// Shared between the benchmark and its listener process (MAP_SHARED).
struct SharedRun {
  std::atomic<int> connected{0};       // listener: every connection is up
  std::atomic<int> firstMeasured{-1};  // benchmark: chunks from this number on count
  std::atomic<int> stop{0};            // benchmark: the run is over
  std::atomic<int> reported{0};        // listener: results are written
  std::atomic<std::int64_t> sentNs[kMaxChunks];
  // Results.
  long arrivals = 0;
  double meanDelayMs = 0;
  double p95DelayMs = 0;
  long long bytes = 0;
  int failedConnections = 0;
};

SharedRun* CreateSharedRun();
void DestroySharedRun(SharedRun* run);

std::int64_t NowNs();

// A blocking connection to 127.0.0.1:port, or -1.
int ConnectLoopback(int port);

// Builds chunk `number`: the marker, the number, and filler.
std::string MakeChunk(std::uint32_t number);

// Forks a process that connects `clients` times to 127.0.0.1:port, sends
// `request` on each, and reads until run->stop. Returns its pid.
int StartListeners(SharedRun* run, int port, int clients, const std::string& request);

}  // namespace relay_bench
