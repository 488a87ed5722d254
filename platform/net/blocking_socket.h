// A blocking TCP client socket with a cancel hook. While one of its calls
// waits (connect, send, receive), it runs PumpMessages every few milliseconds;
// when the hook answers false, or CancelBlockingCall was called, the waiting
// call fails with kCancelledError. The waits poll the socket together with a
// wake descriptor, so a cancel from another thread ends them at once.
#pragma once

#include <atomic>
#include <string>

namespace net {

class CSocket {
 public:
  static constexpr int kSocketError = -1;
  // The error of a call that was cancelled by the hook or by CancelBlockingCall.
  static constexpr int kCancelledError = 125;  // ECANCELED
  // How often a waiting call runs PumpMessages.
  static constexpr int kPumpIntervalMs = 20;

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

  // errno of the last failed call; kCancelledError after a cancel.
  int GetLastError() const { return lastError_; }

 protected:
  // Runs repeatedly while a call waits. The base dispatches the calling
  // thread's pending messages and goes on waiting (true). An override that
  // answers false cancels the waiting call.
  virtual bool PumpMessages();

 private:
  // Waits until the socket is ready for `events` (poll flags). False when the
  // wait was cancelled or failed; lastError_ says why.
  bool WaitUntilReady(short events);
  void DrainWakeDescriptor();
  bool Fail(int error);      // for calls that answer true/false
  int FailCall(int error);   // for calls that answer a byte count

  int fd_ = -1;
  int wakeFd_ = -1;
  int lastError_ = 0;
};

}  // namespace net
