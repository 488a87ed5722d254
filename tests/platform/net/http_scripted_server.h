// A scripted HTTP server on 127.0.0.1 for tests: every connection's request
// head is recorded, then the scripted reply bytes (the same for every
// request, or chosen by a function of the request head) are sent as they
// stand (nothing, for a server that never answers) and the connection is
// closed or held open until the server stops. Connections are served one
// after the other, or each on a thread of its own (a reply that takes its
// time then holds up no other).
#pragma once

#include "tools/icy_station/scripted_station.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ScriptedHttpServer {
 public:
  enum class AfterReply { Close, HoldOpen };
  enum class Connections { OneAtATime, Concurrent };

  using Responder = std::function<std::string(const std::string& requestHead)>;

  explicit ScriptedHttpServer(std::string reply, AfterReply after = AfterReply::Close)
      : ScriptedHttpServer([reply](const std::string&) { return reply; }, after) {}

  explicit ScriptedHttpServer(Responder responder, AfterReply after = AfterReply::Close,
                              Connections connections = Connections::OneAtATime)
      : responder_(std::move(responder)), after_(after), connections_(connections) {
    int port = 0;
    listener_ = icy_station::ListenOnLoopback(&port);
    port_ = static_cast<std::uint16_t>(port);
    thread_ = std::thread([this] { Serve(); });
  }

  ~ScriptedHttpServer() {
    stopping_ = true;
    thread_.join();
    for (std::thread& client : clientThreads_) client.join();
    for (int client : held_) ::close(client);
    ::close(listener_);
  }

  std::uint16_t Port() const { return port_; }

  std::vector<std::string> Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

  // The request lines and header lines of the first request, without CR LF.
  std::vector<std::string> FirstRequestLines() const {
    std::vector<std::string> lines;
    auto all = Requests();
    if (all.empty()) return lines;
    const std::string& head = all.front();
    std::size_t start = 0;
    for (std::size_t end; (end = head.find("\r\n", start)) != std::string::npos; start = end + 2) {
      if (end > start) lines.push_back(head.substr(start, end - start));
    }
    return lines;
  }

 private:
  // Both waits give up when the server stops.
  bool WaitFor(int fd, short events) {
    pollfd p{fd, events, 0};
    while (!stopping_) {
      if (::poll(&p, 1, 20) > 0) return true;
    }
    return false;
  }
  bool WaitReadable(int fd) { return WaitFor(fd, POLLIN); }

  void Serve() {
    while (WaitReadable(listener_)) {
      int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      if (connections_ == Connections::Concurrent) {
        clientThreads_.emplace_back([this, client] { ServeClient(client); });
      } else {
        ServeClient(client);
      }
    }
  }

  void ServeClient(int client) {
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos && WaitReadable(client)) {
      ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      head.append(buffer, static_cast<std::size_t>(got));
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(head);
    }
    const std::string reply = responder_(head);
    std::size_t sent = 0;
    while (sent < reply.size() && WaitFor(client, POLLOUT)) {
      ssize_t n = ::send(client, reply.data() + sent, reply.size() - sent,
                         MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    if (after_ == AfterReply::Close) {
      ::close(client);
    } else {
      std::lock_guard<std::mutex> lock(mutex_);
      held_.push_back(client);
    }
  }

  Responder responder_;
  AfterReply after_;
  Connections connections_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::vector<int> held_;
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
  std::vector<std::thread> clientThreads_;  // only the serving thread adds to it
};
