// The stream reader's cost per second of 128 kbit/s audio: a scripted station
// sends a long broadcast (metadata every 16000 bytes, a new title every few
// minutes) over loopback as fast as it can, and the reader splits it, cuts it
// into overlapping work files and offers it to the relay ring. The reference,
// measured in the same run, receives the same bytes from the same kind of
// station with a plain socket and copies them into one file.
#include "engine/application/application.h"
#include "engine/stream/stream_socket.h"
#include "tools/icy_station/icy_stream.h"
#include "tools/icy_station/scripted_station.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

using icy_station::IcyHeader;
using icy_station::IcyStream;
using icy_station::Script;
using icy_station::ScriptedStation;

constexpr int kBitrateKbps = 128;
constexpr int kBytesPerSecond = kBitrateKbps * 1000 / 8;
constexpr int kAudioSeconds = 1800;
constexpr int kTitleEverySeconds = 180;
constexpr int kRuns = 5;

std::string Broadcast() {
  IcyStream stream(16000);
  for (int second = 0; second < kAudioSeconds; second += kTitleEverySeconds) {
    stream.Title("Artist " + std::to_string(second) + " - Title " + std::to_string(second));
    stream.Audio(static_cast<std::uint64_t>(kTitleEverySeconds) * kBytesPerSecond);
  }
  return IcyHeader({{"icy-name", " Bench"}, {"icy-br", " 128"}, {"icy-metaint", " 16000"}}) + stream.Bytes();
}

// Seconds of the fastest of kRuns runs of `body`, each against a fresh station.
double Fastest(const std::string& broadcast, const std::function<void(ScriptedStation&)>& body) {
  double best = 1e9;
  for (int run = 0; run < kRuns; ++run) {
    ScriptedStation station({Script().Send(broadcast).Close()});
    const auto start = std::chrono::steady_clock::now();
    body(station);
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main() {
  char pattern[] = "/tmp/tolvarine-stream-bench-XXXXXX";
  const std::string folder = std::string(::mkdtemp(pattern)) + "/";
  const std::string broadcast = Broadcast();

  // The reader, as the stream thread runs it: no window (events are dropped),
  // rewind cache and recording off (each finished file is deleted at once).
  auto app = std::make_shared<Application>();
  app->SetWorkingDirectory(folder);
  const double reader = Fastest(broadcast, [&](ScriptedStation& station) {
    CStreamSocket socket;
    if (!socket.ConnectAndRequest("127.0.0.1", station.Port(), "/")) std::abort();
    app->ReadStream(socket);
  });

  const double copy = Fastest(broadcast, [&](ScriptedStation& station) {
    CStreamSocket socket;
    if (!socket.ConnectAndRequest("127.0.0.1", station.Port(), "/")) std::abort();
    const int file = ::open((folder + "copy.bin").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::unique_ptr<char[]> buffer(new char[15000]);
    for (int n; (n = socket.Receive(buffer.get(), 15000)) > 0;) {
      if (::write(file, buffer.get(), static_cast<size_t>(n)) != n) std::abort();
    }
    ::close(file);
  });

  app->Shutdown();
  std::filesystem::remove_all(folder);
  std::printf("stream reader: %d s of %d kbit/s audio (%zu bytes with metadata), best of %d runs\n", kAudioSeconds,
              kBitrateKbps, broadcast.size(), kRuns);
  std::printf("  reader      %8.1f us per second of audio\n", reader * 1e6 / kAudioSeconds);
  std::printf("  plain copy  %8.1f us per second of audio\n", copy * 1e6 / kAudioSeconds);
  std::printf("  ratio reader / plain copy to a file: %.2f\n", reader / copy);
  return 0;
}
