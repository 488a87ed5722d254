// Socket event waits for a server built on non-blocking sockets: a thread
// waits until its socket reports one of the notifications it selected
// (accept, read, write, close) or until the server's stop event is set,
// optionally with a timeout. Built on poll() and an eventfd.
#pragma once

#include <string>

namespace net {

using SocketFd = int;
constexpr SocketFd kInvalidSocketFd = -1;

// Notifications a socket reports, as bits.
enum : unsigned {
  kNotifyAccept = 1u << 0,  // a listening socket has a connection waiting
  kNotifyRead = 1u << 1,    // data can be received
  kNotifyWrite = 1u << 2,   // data can be sent
  kNotifyClose = 1u << 3,   // the peer closed (or shut down its sending side) or the socket failed
};

// A manual-reset event that socket waits watch besides their socket. Setting
// it wakes every wait in progress, on any thread.
class SocketStopEvent {
 public:
  SocketStopEvent();
  ~SocketStopEvent();
  SocketStopEvent(const SocketStopEvent&) = delete;
  SocketStopEvent& operator=(const SocketStopEvent&) = delete;

  // False when the system gave no descriptor for it.
  bool IsValid() const { return fd_ >= 0; }
  bool Set();
  bool Reset();
  bool IsSet() const;
  // Waits until the event is set, at most `timeoutMs` (negative: no limit).
  // True when it is set.
  bool Wait(int timeoutMs) const;
  int Descriptor() const { return fd_; }

 private:
  int fd_;
};

// Waits until `first` or `second` is set, at most `timeoutMs` (negative: no
// limit): 0 when `first` is set (it is tested first), 1 when `second` is,
// -1 on a timeout or a failure.
int WaitForEitherEvent(const SocketStopEvent& first, const SocketStopEvent& second, int timeoutMs);

enum class SocketWait {
  kStop,     // the stop event is set (it is tested before the socket)
  kSocket,   // the socket reported notifications
  kTimeout,
  kFailed,
};

// Waits for the stop event or for one of `selected` notifications of
// `socket`, at most `timeoutMs` (negative: no limit). On kSocket, *reported
// holds what the socket reports among `selected`; a failed socket reports
// kNotifyClose when that is selected.
SocketWait WaitForSocketEvents(SocketFd socket, unsigned selected, const SocketStopEvent& stop, int timeoutMs,
                               unsigned* reported);

}  // namespace net
