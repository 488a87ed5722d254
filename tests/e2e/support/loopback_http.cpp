#include "tests/e2e/support/loopback_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace e2e {

namespace {

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // Port and address go in network byte order.
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Sends a GET of `path` and reads the reply until `enough` holds or the
// peer closes.
template <class Enough>
std::string Get(int port, const std::string& path, Enough enough) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = Loopback(port);
  std::string reply;
  // When the connection fails the reply stays empty, which callers see as no status line and no
  // body.
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    char buffer[4096];
    // The test runs before each read, so the reply may hold more than was needed.
    while (!enough(reply)) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      reply.append(buffer, static_cast<size_t>(n));
    }
  }
  ::close(fd);
  return reply;
}

}  // namespace

int FreeLoopbackPort() {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Binding port 0 makes the system pick a free port, read back with getsockname; once the socket
  // is closed another process can take it before the caller does.
  sockaddr_in address = Loopback(0);
  ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(s);
  return ntohs(address.sin_port);
}

std::string StatusLine(int port, const std::string& path) {
  const std::string reply =
      Get(port, path, [](const std::string& text) { return text.find("\r\n") != std::string::npos; });
  // Without a CRLF, find gives npos and substr returns the whole reply, which is empty when
  // nothing came.
  return reply.substr(0, reply.find("\r\n"));
}

std::string HttpBody(int port, const std::string& path) {
  const std::string reply = Get(port, path, [](const std::string&) { return false; });
  const size_t body = reply.find("\r\n\r\n");
  // The body starts after the blank line that ends the headers; +4 skips the "\r\n\r\n".
  return body == std::string::npos ? std::string() : reply.substr(body + 4);
}

}  // namespace e2e
