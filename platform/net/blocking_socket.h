// A blocking TCP client socket with a cancel hook. While one of its calls
// waits (connect, send, receive), it sleeps until the socket is ready, a
// message is posted to the waiting thread, the socket's wake handle is
// signalled, or the time the hook asked for has come; on each of these but
// the first it runs PumpMessages. When the hook answers false, or
// CancelBlockingCall was called, the waiting call fails with kCancelledError.
// Nothing wakes a wait while nothing happens.
#pragma once

#include "platform/win/types.h"
#include "platform/win/wake_descriptor.h"

#include <string>

namespace net {

class CSocket {
 public:
  static constexpr int kSocketError = -1;
  // The error of a call that was cancelled by the hook or by CancelBlockingCall.
  static constexpr int kCancelledError = 125;  // ECANCELED
  // MillisecondsUntilPump: no time of its own; only arrivals run the hook.
  static constexpr int kNoPumpDeadline = -1;

  enum ShutDownHow { kReceives = 0, kSends = 1, kBoth = 2 };

  CSocket();
  // Shuts the connection down both ways, then closes the socket.
  virtual ~CSocket();
  CSocket(const CSocket&) = delete;
  CSocket& operator=(const CSocket&) = delete;

  // Makes an IPv4 TCP socket on any local port.
  bool Create();
  // Connects to `host` (a dotted IPv4 address, else the first IPv4 address the
  // name resolves to) on `port`. A port outside 1..65535 fails.
  bool Connect(const std::string& host, int port);
  // Sends every byte; returns `length`, or kSocketError.
  int Send(const void* data, int length);
  // Waits for data: the number of bytes received (at most `length`), 0 when
  // the peer closed the connection in order, kSocketError on a failure or a
  // cancel (GetLastError tells which).
  int Receive(void* buffer, int length);
  bool ShutDown(ShutDownHow how = kBoth);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

  // Makes the blocking call in progress fail (or, when none is waiting, the
  // next one that has to wait). Safe from any thread.
  void CancelBlockingCall();

  // The waits also run PumpMessages when `handle` is signalled (at once when
  // it already is): the owner's stop event, for one. Empty: none.
  void SetWakeHandle(const win::HANDLE& handle) { wakeHandle_ = handle; }

  // How many times waits of this socket woke for anything but the socket
  // itself (a message, the wake handle, the hook's time, a cancel): what a
  // wait costs while nothing arrives.
  long WaitWakeUps() const { return wakeUps_; }

  // errno of the last failed call; kCancelledError after a cancel.
  int GetLastError() const { return lastError_; }

 protected:
  // Runs while a call waits, each time a message, the wake handle or the
  // hook's time has come. The base dispatches the calling thread's pending
  // messages and goes on waiting (true). An override that answers false
  // cancels the waiting call.
  virtual bool PumpMessages();

  // Asked before each sleep of a waiting call: at most how many ms it may
  // sleep before PumpMessages has to run although nothing arrived (a time
  // limit of the hook's own), or kNoPumpDeadline. The base has none.
  virtual int MillisecondsUntilPump() { return kNoPumpDeadline; }

 private:
  // Waits until the socket is ready for `events` (poll flags). False when the
  // wait was cancelled or failed; lastError_ says why.
  bool WaitUntilReady(short events);
  // The poll timeout: the hook's time, capped by the thread's host loop,
  // whose own events cannot wake a poll.
  int SleepLimitMs();
  void DrainCancelDescriptor();
  bool Fail(int error);      // for calls that answer true/false
  int FailCall(int error);   // for calls that answer a byte count

  int fd_ = -1;
  int cancelFd_ = -1;
  win::WakeDescriptor wake_;
  win::HANDLE wakeHandle_;
  long wakeUps_ = 0;
  int lastError_ = 0;
};

}  // namespace net
