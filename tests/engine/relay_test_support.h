// Helpers of the relay and TCP server tests: a raw client on 127.0.0.1,
// waits with a generous limit (a safety net, not a measurement), a free port
// range to start servers on, and the process's thread count.
#pragma once

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace relay_test {

// Limit of every wait in these tests; reaching it is a failure.
constexpr int kPatienceMs = 15000;

inline bool WaitUntil(const std::function<bool()>& condition, int limitMs = kPatienceMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// A listening socket that holds 127.0.0.1:port, or -1 when the port is taken.
inline int OccupyPort(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// A base port whose `count` ports are all free just now, in a range where
// parallel tests are unlikely to meet.
inline int FreePortBase(int count) {
  std::mt19937 random(static_cast<unsigned>(getpid()) * 7919u + static_cast<unsigned>(time(nullptr)));
  for (;;) {
    const int base = 30000 + static_cast<int>(random() % 250) * 100;
    bool free = true;
    for (int port = base; port < base + count && free; ++port) {
      const int fd = OccupyPort(port);
      free = fd >= 0;
      if (fd >= 0) close(fd);
    }
    if (free) return base;
  }
}

inline int ThreadCount() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(dir)) count += entry->d_name[0] != '.';
    closedir(dir);
  }
  return count;
}

// A blocking client of 127.0.0.1 with bounded reads.
class RawClient {
 public:
  // A `receiveBuffer` other than 0 keeps the socket's receive buffer that
  // small, so that a client that does not read soon makes the server wait.
  explicit RawClient(int port, int receiveBuffer = 0) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (receiveBuffer > 0) setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawClient() { Close(); }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool connected() const { return connected_; }

  bool Send(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = send(fd_, text.data() + done, text.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  // Receives until `count` bytes came, the server closed, or the limit.
  std::string Receive(std::size_t count, int limitMs = kPatienceMs) {
    std::string received;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    std::vector<char> buffer(64 * 1024);
    while (received.size() < count) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd fd{fd_, POLLIN, 0};
      if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) break;
      const ssize_t n = recv(fd_, buffer.data(), std::min(buffer.size(), count - received.size()), 0);
      if (n <= 0) {
        closedByServer_ = true;
        break;
      }
      received.append(buffer.data(), static_cast<std::size_t>(n));
    }
    return received;
  }

  // Everything that arrives within `ms`.
  std::string ReceiveFor(int ms) { return Receive(static_cast<std::size_t>(-1), ms); }

  // True once the server closed the connection (data still unread is skipped).
  bool WaitForServerClose(int limitMs = kPatienceMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!closedByServer_ && std::chrono::steady_clock::now() < deadline) Receive(1 << 20, 50);
    return closedByServer_;
  }

  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  bool connected_ = false;
  bool closedByServer_ = false;
};

}  // namespace relay_test
