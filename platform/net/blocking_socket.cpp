/*
 * Implements the cancellable blocking TCP client on a non-blocking socket. Every call that would
 * block goes through WaitUntilReady, which polls the socket, an eventfd used for cancelling, and
 * the wake descriptor armed with the wake handle. Wakes that are not the socket run the
 * PumpMessages hook, and its answer decides whether the wait continues. Failures are stored in
 * lastError_ through Fail or FailCall, and GetLastError reads them back.
 */
#include "platform/net/blocking_socket.h"

#include "platform/win/host_loop.h"
#include "platform/win/message_queue.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace net {

// GetLastError reports errno values, so the cancel code must equal the system's ECANCELED.
static_assert(CSocket::kCancelledError == ECANCELED);

namespace {

// The IPv4 address of `host`: its dotted form, else the first address that
// name resolution gives.
bool ResolveIPv4(const std::string& host, in_addr* address) {
  // A dotted address skips name resolution altogether.
  if (inet_pton(AF_INET, host.c_str(), address) == 1) return true;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* results = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &results) != 0 || results == nullptr) return false;
  *address = reinterpret_cast<sockaddr_in*>(results->ai_addr)->sin_addr;
  freeaddrinfo(results);
  return true;
}

}  // namespace

// If eventfd fails, cancelFd_ stays negative and cancelling does nothing.
CSocket::CSocket() { cancelFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

CSocket::~CSocket() {
  Close();
  if (cancelFd_ >= 0) ::close(cancelFd_);
}

bool CSocket::Create() {
  // Closing first keeps a second Create from leaking the old descriptor.
  Close();
  // Non-blocking, so the kernel never holds the thread; all waiting happens in WaitUntilReady,
  // where a cancel and the hook can act.
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return Fail(errno);
  return true;
}

bool CSocket::Connect(const std::string& host, int port) {
  if (fd_ < 0) return Fail(EBADF);
  if (port < 1 || port > 65535) return Fail(EINVAL);
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(static_cast<std::uint16_t>(port));
  if (!ResolveIPv4(host, &peer.sin_addr)) return Fail(EHOSTUNREACH);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0) return true;
  // A non-blocking connect normally reports EINPROGRESS; once the socket turns writable, SO_ERROR
  // holds the real outcome.
  if (errno != EINPROGRESS && errno != EINTR) return Fail(errno);
  if (!WaitUntilReady(POLLOUT)) return false;
  int error = 0;
  socklen_t size = sizeof error;
  if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return Fail(errno);
  return error == 0 ? true : Fail(error);
}

int CSocket::Send(const void* data, int length) {
  if (fd_ < 0) return FailCall(EBADF);
  const char* bytes = static_cast<const char*>(data);
  int sent = 0;
  while (sent < length) {
    // MSG_NOSIGNAL makes a write to a closed peer fail with EPIPE instead of raising SIGPIPE.
    const ssize_t n = ::send(fd_, bytes + sent, static_cast<size_t>(length - sent), MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<int>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitUntilReady(POLLOUT)) return kSocketError;
    } else {
      // A zero return from send is treated as a broken pipe.
      return FailCall(n < 0 ? errno : EPIPE);
    }
  }
  return sent;
}

int CSocket::Receive(void* buffer, int length) {
  if (fd_ < 0) return FailCall(EBADF);
  if (length <= 0) return 0;
  for (;;) {
    const ssize_t n = ::recv(fd_, buffer, static_cast<size_t>(length), 0);
    // Zero means the peer closed the connection in order.
    if (n >= 0) return static_cast<int>(n);
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return FailCall(errno);
    if (!WaitUntilReady(POLLIN)) return kSocketError;
  }
}

bool CSocket::ShutDown(ShutDownHow how) {
  if (fd_ < 0) return Fail(EBADF);
  const int mode = how == kReceives ? SHUT_RD : how == kSends ? SHUT_WR : SHUT_RDWR;
  return ::shutdown(fd_, mode) == 0 ? true : Fail(errno);
}

void CSocket::Close() {
  if (fd_ < 0) return;
  ::shutdown(fd_, SHUT_RDWR);
  ::close(fd_);
  fd_ = -1;
}

void CSocket::CancelBlockingCall() {
  if (cancelFd_ < 0) return;
  const std::uint64_t one = 1;
  // The eventfd counter adds up, so several cancels read as one pending cancel. It stays readable
  // until a wait drains it, which is how a cancel with no waiter reaches the next call that
  // sleeps.
  [[maybe_unused]] const ssize_t written = ::write(cancelFd_, &one, sizeof one);
}

bool CSocket::PumpMessages() {
  win::DispatchPendingMessages();
  return true;
}

bool CSocket::WaitUntilReady(short events) {
  wake_.Arm({wakeHandle_});
  struct Disarm {
    win::WakeDescriptor& wake;
    // Disarm runs on every return path, including the cancel and error returns.
    ~Disarm() { wake.Disarm(); }
  } disarm{wake_};
  for (;;) {
    // An unused slot (fd -1) is ignored by poll().
    pollfd fds[3] = {{fd_, events, 0}, {cancelFd_, POLLIN, 0}, {wake_.Descriptor(), POLLIN, 0}};
    const int count = ::poll(fds, 3, SleepLimitMs());
    if (count < 0) {
      if (errno == EINTR) continue;
      return Fail(errno);
    }
    // Checked before the socket, so a cancel wins even when the socket is ready at the same
    // moment.
    if (fds[1].revents & POLLIN) {
      ++wakeUps_;
      DrainCancelDescriptor();
      return Fail(kCancelledError);
    }
    // Ready, closed or in error: the call itself tells which.
    if (fds[0].revents != 0) return true;
    // Reached on a message, on the wake handle, or on poll's timeout (count 0).
    ++wakeUps_;
    // Cleared before the hook looks, so that what arrives while it runs
    // wakes the next sleep.
    wake_.Clear();
    if (!PumpMessages()) {
      // A hook that cancels may also have asked through the descriptor;
      // that request belongs to this call, not to the next one.
      DrainCancelDescriptor();
      return Fail(kCancelledError);
    }
  }
}

int CSocket::SleepLimitMs() {
  const int hook = MillisecondsUntilPump();
  const win::DWORD host = win::HostPollInterval();
  // A host interval of 0 means no cap: the hook's value goes to poll as is, and kNoPumpDeadline
  // (-1) makes poll wait without limit.
  if (host == 0) return hook;
  const int hostMs = static_cast<int>(host);
  // Example: a hook limit of 500 and a host interval of 100 give 100; no hook deadline and a host
  // interval of 100 also give 100.
  return hook == kNoPumpDeadline ? hostMs : std::min(hook, hostMs);
}

void CSocket::DrainCancelDescriptor() {
  if (cancelFd_ < 0) return;
  std::uint64_t count = 0;
  // Reading an eventfd outside semaphore mode returns the counter and resets it to zero, clearing
  // every pending cancel at once.
  [[maybe_unused]] const ssize_t read = ::read(cancelFd_, &count, sizeof count);
}

bool CSocket::Fail(int error) {
  lastError_ = error;
  return false;
}

int CSocket::FailCall(int error) {
  lastError_ = error;
  return kSocketError;
}

}  // namespace net
