/*
 * Holds the measuring side of the relay benchmark. CreateSharedRun maps a record that a forked
 * child shares with its parent: the parent stamps each chunk's send time in sentNs, and the child,
 * started by StartListeners, scans received bytes for chunk markers and turns those stamps into
 * delays. The expected order is create, start listeners, wait for connected, set firstMeasured,
 * set stop, wait for the child, read the results, then destroy.
 */
#include "bench/relay_bench_listeners.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <new>
#include <vector>

namespace relay_bench {

// Anonymous shared memory stays shared across fork; placement new gives the atomics their initial
// values. Returns nullptr if mapping fails.
SharedRun* CreateSharedRun() {
  void* memory = mmap(nullptr, sizeof(SharedRun), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  return memory == MAP_FAILED ? nullptr : new (memory) SharedRun();
}

// The record was built by placement new, so its destructor is called explicitly before unmapping.
void DestroySharedRun(SharedRun* run) {
  run->~SharedRun();
  munmap(run, sizeof(SharedRun));
}

// Monotonic time so stamps taken in the parent and the child can be subtracted directly.
std::int64_t NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

// Layout: four marker bytes without their terminator, four bytes of the number in host byte order,
// then 'x' filler.
std::string MakeChunk(std::uint32_t number) {
  std::string chunk(kChunkBytes, 'x');
  std::memcpy(chunk.data(), kMarker, 4);
  std::memcpy(chunk.data() + 4, &number, 4);
  return chunk;
}

int ConnectLoopback(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

namespace {

// Finds chunk markers in one connection's byte stream, also across reads.
struct Scanner {
  std::string carry;
  void Feed(const char* data, std::size_t length, const SharedRun& run, std::vector<double>& delays) {
    const std::int64_t now = NowNs();
    carry.append(data, length);
    std::size_t at = 0;
    // A marker is counted only when its four number bytes follow within the buffer; otherwise the
    // loop stops and the tail waits for the next read.
    while ((at = carry.find(kMarker, at, 4)) != std::string::npos && at + 8 <= carry.size()) {
      std::uint32_t number = 0;
      std::memcpy(&number, carry.data() + at + 4, 4);
      const int first = run.firstMeasured.load();
      // Chunks sent before measuring began are ignored, and a zero stamp means no send time is
      // recorded for that number.
      if (first >= 0 && number >= static_cast<std::uint32_t>(first) && number < kMaxChunks) {
        const std::int64_t sent = run.sentNs[number].load();
        if (sent != 0) delays.push_back(static_cast<double>(now - sent) / 1e6);
      }
      at += 8;
    }
    // Keep only what could still begin a marker.
    const std::size_t keep = std::min<std::size_t>(carry.size(), 7);
    carry.erase(0, carry.size() - keep);
  }
};

void Listen(SharedRun* run, int port, int clients, const std::string& request) {
  const int poller = epoll_create1(EPOLL_CLOEXEC);
  std::vector<int> sockets;
  for (int i = 0; i < clients; ++i) {
    const int fd = ConnectLoopback(port);
    // A failed connect or short send counts as a failed connection and is left unregistered;
    // data.u32 holds the index into sockets.
    if (fd < 0 || send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
      ++run->failedConnections;
      continue;
    }
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u32 = static_cast<std::uint32_t>(sockets.size());
    epoll_ctl(poller, EPOLL_CTL_ADD, fd, &event);
    sockets.push_back(fd);
  }
  // Set even when some connections failed, so the parent's wait always ends.
  run->connected = 1;

  std::vector<Scanner> scanners(sockets.size());
  std::vector<double> delays;
  std::vector<char> buffer(256 * 1024);
  long long bytes = 0;
  epoll_event events[64];
  while (!run->stop) {
    // The 50 ms timeout bounds how late the stop flag is seen.
    const int ready = epoll_wait(poller, events, 64, 50);
    for (int i = 0; i < ready; ++i) {
      const std::uint32_t index = events[i].data.u32;
      const ssize_t n = recv(sockets[index], buffer.data(), buffer.size(), 0);
      // End of stream or an error unregisters the socket; it is closed at the end with the rest.
      if (n <= 0) {
        epoll_ctl(poller, EPOLL_CTL_DEL, sockets[index], nullptr);
        continue;
      }
      // Warm-up bytes are not counted, but they are still scanned to keep marker boundaries across
      // reads.
      if (run->firstMeasured >= 0) bytes += n;
      scanners[index].Feed(buffer.data(), static_cast<std::size_t>(n), *run, delays);
    }
  }
  std::sort(delays.begin(), delays.end());
  run->arrivals = static_cast<long>(delays.size());
  if (!delays.empty()) {
    double sum = 0;
    for (double d : delays) sum += d;
    run->meanDelayMs = sum / static_cast<double>(delays.size());
    // Index size*95/100 on sorted delays: 20 delays give index 19, the largest; 100 give index 95.
    run->p95DelayMs = delays[delays.size() * 95 / 100];
  }
  run->bytes = bytes;
  // Set only after every result field is written.
  run->reported = 1;
  for (int fd : sockets) close(fd);
}

}  // namespace

int StartListeners(SharedRun* run, int port, int clients, const std::string& request) {
  const pid_t pid = fork();
  // The child runs the listener and leaves with _exit; the parent gets the child's pid, or -1 if
  // fork failed.
  if (pid == 0) {
    Listen(run, port, clients, request);
    _exit(0);
  }
  return pid;
}

}  // namespace relay_bench
