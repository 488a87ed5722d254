/*
 * Thin wrappers over the Linux socket calls for a loopback IPv4 TCP server. Both created and
 * accepted sockets are non-blocking and closed on exec, so callers pair them with
 * WaitForSocketEvents instead of blocking in recv or send.
 */
#include "platform/net/tcp_sockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace net {

SocketFd CreateTcpSocket() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return kInvalidSocketFd;
  // A port whose earlier connections linger in TIME_WAIT can be bound again;
  // Linux still refuses a port that another socket listens on.
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  return fd;
}

bool BindLoopback(SocketFd socket, int port) {
  // The range is checked before the cast to uint16_t, which would otherwise turn 65536 into port
  // 0.
  if (port < 0 || port > 65535) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

bool ListenMax(SocketFd socket) { return listen(socket, SOMAXCONN) == 0; }

SocketFd AcceptConnection(SocketFd listener, std::string* address, std::uint16_t* portNetworkOrder) {
  sockaddr_in peer{};
  socklen_t length = sizeof peer;
  // accept4 sets the flags on the new socket itself, because an accepted socket does not take
  // O_NONBLOCK from the listener.
  const int fd = accept4(listener, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) return kInvalidSocketFd;
  const auto* octets = reinterpret_cast<const unsigned char*>(&peer.sin_addr.s_addr);
  char text[16];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", octets[0], octets[1], octets[2], octets[3]);
  *address = text;
  *portNetworkOrder = peer.sin_port;
  return fd;
}

void CloseSocketFd(SocketFd socket) {
  if (socket >= 0) close(socket);
}

long ReceiveSome(SocketFd socket, char* buffer, std::size_t capacity) {
  for (;;) {
    const ssize_t received = recv(socket, buffer, capacity, 0);
    if (received >= 0) return static_cast<long>(received);
    // On these non-blocking sockets, having no data yet (EAGAIN) also gives -1, just like a real
    // failure.
    if (errno != EINTR) return -1;
  }
}

SendResult SendSome(SocketFd socket, const char* data, std::size_t length, std::size_t* sent) {
  *sent = 0;
  for (;;) {
    // MSG_NOSIGNAL turns a send to a closed peer into EPIPE, reported as kFailed, instead of
    // raising SIGPIPE.
    const ssize_t result = send(socket, data, length, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (result >= 0) {
      *sent = static_cast<std::size_t>(result);
      return SendResult::kSent;
    }
    if (errno == EINTR) continue;
    return (errno == EAGAIN || errno == EWOULDBLOCK) ? SendResult::kWouldBlock : SendResult::kFailed;
  }
}

}  // namespace net
