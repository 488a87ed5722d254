// The stream reader's CPU cost per second of 128 kbit/s audio: a scripted
// station sends a long broadcast (metadata every 16000 bytes, a new title
// every few minutes) over loopback as fast as it can, and the reader splits
// it, cuts it into overlapping work files and offers it to the relay ring.
// The reference does the same work written plainly: it parts the audio from
// the metadata blocks, writes each title's audio to a file of its own that
// starts with the last ten seconds of the previous one, gives the previous
// file ten seconds more, and deletes each file once complete (as the reader
// does with the cache and recording off). Both run on this thread, in turn,
// and the CPU time of this thread is compared run by run.
#include "bench/bench_measure.h"
#include "engine/application/application.h"
#include "engine/stream/stream_socket.h"
#include "tools/icy_station/icy_stream.h"
#include "tools/icy_station/scripted_station.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using icy_station::IcyHeader;
using icy_station::IcyStream;
using icy_station::Script;
using icy_station::ScriptedStation;

constexpr int kBitrateKbps = 128;
constexpr int kBytesPerSecond = kBitrateKbps * 1000 / 8;
constexpr int kOverlapBytes = kBytesPerSecond * 10;
constexpr int kMetadataInterval = 16000;
constexpr int kAudioSeconds = 1800;
constexpr int kTitleEverySeconds = 180;
constexpr int kReceiveSize = 15000;
constexpr int kPairs = 5;
// The reader does more than the plain cut (title rules, relay feed, events)
// but spends at most half as much CPU again.
constexpr double kGoal = 1.5;

std::string Broadcast() {
  IcyStream stream(kMetadataInterval);
  for (int second = 0; second < kAudioSeconds; second += kTitleEverySeconds) {
    stream.Title("Artist " + std::to_string(second) + " - Title " + std::to_string(second));
    stream.Audio(static_cast<std::uint64_t>(kTitleEverySeconds) * kBytesPerSecond);
  }
  return IcyHeader({{"icy-name", " Bench"}, {"icy-br", " 128"}, {"icy-metaint", " 16000"}}) + stream.Bytes();
}

void WriteAll(int file, const char* data, size_t size) {
  if (file >= 0 && ::write(file, data, size) != static_cast<ssize_t>(size)) std::abort();
}

// The plain version of the reader's work on one connection.
class PlainCutter {
 public:
  explicit PlainCutter(std::string folder) : folder_(std::move(folder)) {}
  ~PlainCutter() {
    Finish(&pending_);
    Finish(&current_);
  }

  void Run(CStreamSocket& socket) {
    std::vector<char> buffer(kReceiveSize);
    std::string header;
    for (int n; (n = socket.Receive(buffer.data(), kReceiveSize)) > 0;) {
      const char* data = buffer.data();
      if (!headerDone_) {
        header.append(data, static_cast<size_t>(n));
        const size_t end = header.find("\r\n\r\n");
        if (end == std::string::npos) continue;
        headerDone_ = true;
        const std::string rest = header.substr(end + 4);
        Take(rest.data(), static_cast<int>(rest.size()));
        continue;
      }
      Take(data, n);
    }
  }

 private:
  enum class Mode { kAudio, kLength, kMetadata };
  struct File {
    int fd = -1;
    std::string path;
  };

  void Take(const char* data, int size) {
    while (size > 0) {
      if (mode_ == Mode::kAudio) {
        const int piece = std::min(size, audioLeft_);
        Audio(data, piece);
        data += piece;
        size -= piece;
        audioLeft_ -= piece;
        if (audioLeft_ == 0) mode_ = Mode::kLength;
      } else if (mode_ == Mode::kLength) {
        metadataLeft_ = static_cast<unsigned char>(*data++) * 16;
        --size;
        metadata_.clear();
        mode_ = metadataLeft_ > 0 ? Mode::kMetadata : Mode::kAudio;
        audioLeft_ = kMetadataInterval;
      } else {
        const int piece = std::min(size, metadataLeft_);
        metadata_.append(data, static_cast<size_t>(piece));
        data += piece;
        size -= piece;
        metadataLeft_ -= piece;
        if (metadataLeft_ == 0) {
          mode_ = Mode::kAudio;
          OnMetadata();
        }
      }
    }
  }

  void Audio(const char* data, int size) {
    const int post = std::min(size, owed_);
    WriteAll(pending_.fd, data, static_cast<size_t>(post));
    owed_ -= post;
    if (owed_ == 0) Finish(&pending_);
    WriteAll(current_.fd, data, static_cast<size_t>(size));
  }

  void OnMetadata() {
    const size_t start = metadata_.find("StreamTitle='");
    const size_t end = start == std::string::npos ? start : metadata_.find("';", start);
    if (end == std::string::npos || pending_.fd >= 0) return;
    std::string title = metadata_.substr(start + 13, end - start - 13);
    if (title == title_) return;
    title_ = title;
    pending_ = current_;
    current_.path = folder_ + title + ".mp3";
    current_.fd = ::open(current_.path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    owed_ = kOverlapBytes;
    const off_t length = pending_.fd >= 0 ? ::lseek(pending_.fd, 0, SEEK_END) : 0;
    if (length >= kOverlapBytes) {
      std::unique_ptr<char[]> tail(new char[kOverlapBytes]);
      if (::pread(pending_.fd, tail.get(), kOverlapBytes, length - kOverlapBytes) != kOverlapBytes) std::abort();
      WriteAll(current_.fd, tail.get(), kOverlapBytes);
    }
  }

  void Finish(File* file) {
    if (file->fd < 0) return;
    ::close(file->fd);
    ::unlink(file->path.c_str());
    *file = File{};
  }

  std::string folder_;
  bool headerDone_ = false;
  Mode mode_ = Mode::kAudio;
  int audioLeft_ = kMetadataInterval;
  int metadataLeft_ = 0;
  std::string metadata_;
  std::string title_;
  File current_;
  File pending_;
  int owed_ = 0;
};

// CPU seconds this thread spent on `work` for one fresh station.
double CpuOfOneRun(const std::string& broadcast, const std::function<void(CStreamSocket&)>& work) {
  ScriptedStation station({Script().Send(broadcast).Close()});
  CStreamSocket socket;
  if (!socket.ConnectAndRequest("127.0.0.1", station.Port(), "/", win::HANDLE{})) std::abort();
  const double before = bench::ThreadCpuSeconds();
  work(socket);
  return bench::ThreadCpuSeconds() - before;
}

}  // namespace

int main() {
  char pattern[] = "/tmp/tolvarine-stream-bench-XXXXXX";
  const std::string folder = std::string(::mkdtemp(pattern)) + "/";
  const std::string plainFolder = folder + "plain/";
  std::filesystem::create_directories(plainFolder);
  const std::string broadcast = Broadcast();

  // The reader, as the stream thread runs it: no window (events are dropped),
  // rewind cache and recording off (each finished file is deleted at once).
  auto app = std::make_shared<Application>();
  app->SetWorkingDirectory(folder);
  std::vector<double> ratios;
  double readerTotal = 0;
  double plainTotal = 0;
  for (int pair = 0; pair < kPairs; ++pair) {
    const double reader = CpuOfOneRun(broadcast, [&](CStreamSocket& socket) { app->ReadStream(socket); });
    const double plain = CpuOfOneRun(broadcast, [&](CStreamSocket& socket) { PlainCutter(plainFolder).Run(socket); });
    readerTotal += reader;
    plainTotal += plain;
    if (plain > 0) ratios.push_back(reader / plain);
  }
  app->Shutdown();
  std::filesystem::remove_all(folder);

  std::printf("stream reader: %d s of %d kbit/s audio (%zu bytes with metadata), %d runs each, in turn\n",
              kAudioSeconds, kBitrateKbps, broadcast.size(), kPairs);
  std::printf("  reader      %8.1f us CPU per second of audio (mean)\n", readerTotal * 1e6 / kAudioSeconds / kPairs);
  std::printf("  plain cut   %8.1f us CPU per second of audio (mean)\n", plainTotal * 1e6 / kAudioSeconds / kPairs);
  bench::PrintRatios("stream reader CPU per second of audio", "a plain cut of the same broadcast, same thread",
                     ratios, kGoal);
  return 0;
}
