// Non-blocking TCP sockets for a local server: listening on a loopback port,
// accepting, receiving and sending without ever raising SIGPIPE.
#pragma once

#include "platform/net/socket_events.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace net {

// A non-blocking TCP socket, or kInvalidSocketFd.
SocketFd CreateTcpSocket();
// Binds the socket to 127.0.0.1:port (0: any free port). False when the port
// is taken.
bool BindLoopback(SocketFd socket, int port);
// Listens with the system's maximum backlog.
bool ListenMax(SocketFd socket);
// Accepts a waiting connection as a non-blocking socket; kInvalidSocketFd when
// none could be taken. Fills the peer's IPv4 address as "a.b.c.d" and its
// port in network byte order.
SocketFd AcceptConnection(SocketFd listener, std::string* address, std::uint16_t* portNetworkOrder);
void CloseSocketFd(SocketFd socket);

// Receives at most `capacity` bytes: their count, 0 when the peer closed,
// -1 when nothing could be received.
long ReceiveSome(SocketFd socket, char* buffer, std::size_t capacity);

enum class SendResult { kSent, kWouldBlock, kFailed };
// Sends up to `length` bytes once; *sent gets how many the socket took
// (possibly fewer than `length` on kSent, none otherwise).
SendResult SendSome(SocketFd socket, const char* data, std::size_t length, std::size_t* sent);

}  // namespace net
