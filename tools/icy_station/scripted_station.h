// A scripted ICY station on 127.0.0.1 for tests. Each connection reads the
// client's request (up to its blank line), then runs a script: bytes sent at
// once or in pieces with pauses, pauses, waits for the test to open a gate,
// and at the end a close or a connection held open until the station stops.
// Everything goes as fast as the script allows, not in real time.
//
//   ScriptedStation station({Script().Send(IcyHeader(...)).Send(stream).Close()});
//   StartStream(station.Url("/live"));
//
// Connection k runs script k; connections beyond the last script run the
// last one. Stopping the station (its destructor) ends every connection.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace icy_station {

// A listening socket on 127.0.0.1 with a port of the system's choice.
inline int ListenOnLoopback(int* port) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(listener, 16);
  socklen_t length = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  *port = ntohs(address.sin_port);
  return listener;
}

class Script {
 public:
  struct Step {
    enum class Kind { kSend, kPause, kGate, kClose, kHold, kReadUntilClientCloses };
    Kind kind;
    std::string bytes;
    size_t piece = 0;  // kSend: bytes per piece (0 = all at once)
    int ms = 0;        // kSend: pause between pieces; kPause: its length
  };

  Script& Send(std::string bytes) { return Add({Step::Kind::kSend, std::move(bytes), 0, 0}); }
  // Sends `bytes` in pieces of `piece` bytes with `pauseMs` between them, so
  // that the client receives them apart.
  Script& SendInPieces(std::string bytes, size_t piece, int pauseMs) {
    return Add({Step::Kind::kSend, std::move(bytes), piece, pauseMs});
  }
  Script& Pause(int ms) { return Add({Step::Kind::kPause, {}, 0, ms}); }
  // Waits until the test calls ScriptedStation::OpenGate (or the station stops).
  Script& WaitForGate() { return Add({Step::Kind::kGate, {}, 0, 0}); }
  // Ends the connection in order (also what happens after the last step).
  Script& Close() { return Add({Step::Kind::kClose, {}, 0, 0}); }
  // Keeps the connection open, sending nothing, until the station stops.
  Script& Hold() { return Add({Step::Kind::kHold, {}, 0, 0}); }

  // Reads (and counts) whatever the client sends until it closes its side.
  Script& ReadUntilClientCloses() { return Add({Step::Kind::kReadUntilClientCloses, {}, 0, 0}); }

  const std::vector<Step>& Steps() const { return steps_; }

 private:
  Script& Add(Step step) {
    steps_.push_back(std::move(step));
    return *this;
  }
  std::vector<Step> steps_;
};

class ScriptedStation {
 public:
  explicit ScriptedStation(std::vector<Script> scripts) : scripts_(std::move(scripts)) {
    listener_ = ListenOnLoopback(&port_);
    acceptor_ = std::thread([this] { AcceptLoop(); });
  }

  ~ScriptedStation() { Stop(); }
  ScriptedStation(const ScriptedStation&) = delete;
  ScriptedStation& operator=(const ScriptedStation&) = delete;

  // Ends every connection (clients see them closed) and stops listening.
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      stopping_ = true;
      for (int client : clients_) ::shutdown(client, SHUT_RDWR);
    }
    changed_.notify_all();
    acceptor_.join();
    for (std::thread& connection : connections_) connection.join();
    ::close(listener_);
  }

  int Port() const { return port_; }
  std::string Url(const std::string& path = "/") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  void OpenGate() {
    {
      std::lock_guard lock(mutex_);
      gateOpen_ = true;
    }
    changed_.notify_all();
  }

  int Connections() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(requests_.size());
  }
  // The request text of connection k (empty until it arrived).
  std::string Request(int k) const {
    std::lock_guard lock(mutex_);
    return k < static_cast<int>(requests_.size()) ? requests_[static_cast<size_t>(k)] : std::string();
  }
  // Connections whose script has run to its end (closed by the station).
  int Finished() const {
    std::lock_guard lock(mutex_);
    return finished_;
  }
  // Bytes the client sent on connection k behind its request, counted by
  // ReadUntilClientCloses; and how many clients closed their side there.
  size_t BytesFromClient(int k) const {
    std::lock_guard lock(mutex_);
    return k < static_cast<int>(fromClient_.size()) ? fromClient_[static_cast<size_t>(k)] : 0;
  }
  int ClientCloses() const {
    std::lock_guard lock(mutex_);
    return clientCloses_;
  }
  bool WaitForClientCloses(int count, int timeoutMs) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return clientCloses_ >= count; });
  }
  // Waits until `count` connections have been accepted; false after `timeoutMs`.
  bool WaitForConnections(int count, int timeoutMs) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return static_cast<int>(requests_.size()) >= count; });
  }

 private:
  void AcceptLoop() {
    for (;;) {
      pollfd fd{listener_, POLLIN, 0};
      ::poll(&fd, 1, 20);
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      if ((fd.revents & POLLIN) == 0) continue;
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      clients_.push_back(client);
      const size_t index = requests_.size();
      requests_.emplace_back();
      fromClient_.push_back(0);
      const Script& script = scripts_[std::min(index, scripts_.size() - 1)];
      connections_.emplace_back([this, client, index, &script] { Serve(client, index, script); });
    }
  }

  void Serve(int client, size_t index, const Script& script) {
    ReadRequest(client, index);
    for (const Script::Step& step : script.Steps()) {
      if (!RunStep(client, index, step)) break;
    }
    ::shutdown(client, SHUT_RDWR);
    ::close(client);
    std::lock_guard lock(mutex_);
    clients_.erase(std::find(clients_.begin(), clients_.end(), client));
    ++finished_;
    changed_.notify_all();
  }

  void ReadRequest(int client, size_t index) {
    std::string request;
    char buffer[1024];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
      const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      request.append(buffer, static_cast<size_t>(n));
    }
    // Whatever came behind the blank line in the same read counts as sent later.
    const size_t end = request.find("\r\n\r\n");
    const size_t requestSize = end == std::string::npos ? request.size() : end + 4;
    std::lock_guard lock(mutex_);
    requests_[index] = request.substr(0, requestSize);
    fromClient_[index] += request.size() - requestSize;
    changed_.notify_all();
  }

  // False when the connection is to end now.
  bool RunStep(int client, size_t index, const Script::Step& step) {
    switch (step.kind) {
      case Script::Step::Kind::kSend: {
        const size_t piece = step.piece == 0 ? step.bytes.size() : step.piece;
        for (size_t at = 0; at < step.bytes.size(); at += piece) {
          if (at > 0 && !Sleep(step.ms)) return false;
          if (!SendAll(client, step.bytes.data() + at, std::min(piece, step.bytes.size() - at))) return false;
        }
        return true;
      }
      case Script::Step::Kind::kPause:
        return Sleep(step.ms);
      case Script::Step::Kind::kGate: {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return gateOpen_ || stopping_; });
        return !stopping_;
      }
      case Script::Step::Kind::kClose:
        return false;
      case Script::Step::Kind::kHold: {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopping_; });
        return false;
      }
      case Script::Step::Kind::kReadUntilClientCloses:
        return ReadUntilClose(client, index);
    }
    return false;
  }

  bool ReadUntilClose(int client, size_t index) {
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      std::lock_guard lock(mutex_);
      if (n > 0) {
        fromClient_[index] += static_cast<size_t>(n);
        continue;
      }
      if (n == 0 && !stopping_) ++clientCloses_;
      changed_.notify_all();
      return n == 0 && !stopping_;
    }
  }

  // False when the station stops meanwhile.
  bool Sleep(int ms) {
    std::unique_lock lock(mutex_);
    return !changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopping_; });
  }

  static bool SendAll(int client, const char* data, size_t size) {
    while (size > 0) {
      const ssize_t n = ::send(client, data, size, MSG_NOSIGNAL);
      if (n <= 0) return false;
      data += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  }

  std::vector<Script> scripts_;
  int listener_ = -1;
  int port_ = 0;
  std::thread acceptor_;
  std::vector<std::thread> connections_;  // touched by the acceptor, then by Stop after it ended

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool stopping_ = false;
  bool gateOpen_ = false;
  std::vector<int> clients_;
  std::vector<std::string> requests_;
  std::vector<size_t> fromClient_;
  int finished_ = 0;
  int clientCloses_ = 0;
};

}  // namespace icy_station
