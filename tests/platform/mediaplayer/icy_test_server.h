// A one-shot station on 127.0.0.1 for the player's tests: it accepts one
// client, answers "ICY 200 OK" with an audio body, and then either closes (the
// stream ends) or keeps the connection open until the test ends it.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

class IcyTestServer {
 public:
  // sin_port stays 0, so the kernel picks a free loopback port, which getsockname reads back. The
  // serving thread starts last, once port_ is set.
  IcyTestServer(std::string body, bool holdOpen) : body_(std::move(body)), holdOpen_(holdOpen) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener_, 1) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }

  // Setting stop_ ends any wait in Serve within one 50 ms poll, and the thread is joined before
  // the listener is closed under it.
  ~IcyTestServer() {
    stop_ = true;
    thread_.join();
    close(listener_);
  }

  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  // The request line the client sent ("" until one arrived).
  std::string requestLine() const { return requestDone_ ? requestLine_ : std::string(); }

 private:
  // Polls in 50 ms slices so that stop_ is seen between them. False means the server is stopping.
  bool WaitReadable(int fd) {
    while (!stop_) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 50) > 0) return true;
    }
    return false;
  }

  void Serve() {
    // Only one client is ever served. If the test ends before one connects, nothing is accepted.
    if (!WaitReadable(listener_)) return;
    const int client = accept(listener_, nullptr, nullptr);
    if (client < 0) return;
    std::string request;
    char buffer[1024];
    // Reads until the blank line that ends the headers, until the peer closes, or until stop_ is
    // set.
    while (request.find("\r\n\r\n") == std::string::npos && WaitReadable(client)) {
      const ssize_t n = recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      request.append(buffer, static_cast<size_t>(n));
    }
    requestLine_ = request.substr(0, request.find("\r\n"));
    // This is set only after requestLine_ is written, so requestLine() never returns a
    // half-written string.
    requestDone_ = true;
    const std::string reply =
        "ICY 200 OK\r\nicy-name:Test Station\r\nicy-br:64\r\ncontent-type:audio/mpeg\r\n\r\n" + body_;
    for (size_t sent = 0; sent < reply.size() && !stop_;) {
      // send may take only part of the reply, hence the loop. MSG_NOSIGNAL turns a closed peer
      // into an error instead of a SIGPIPE.
      const ssize_t n = send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    while (holdOpen_ && !stop_) usleep(20 * 1000);
    close(client);
  }

  std::string body_;
  bool holdOpen_;
  int listener_ = -1;
  int port_ = 0;
  std::string requestLine_;
  std::atomic<bool> requestDone_{false};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};
