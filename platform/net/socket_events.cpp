/*
 * Waits on sockets and stop events with poll(). SocketStopEvent wraps a non-blocking eventfd whose
 * counter stays above zero from Set until Reset, so every poll on it sees POLLIN in between.
 * WaitForSocketEvents polls the stop event and the socket together, translating the selected
 * notification bits into poll flags and back. WaitForEitherEvent does the same for two events. A
 * negative timeout becomes poll's -1, an endless wait.
 */
#include "platform/net/socket_events.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace net {
namespace {

// poll() with EINTR retried and the timeout kept.
int PollRetrying(pollfd* fds, nfds_t count, int timeoutMs) {
  for (;;) {
    const int result = poll(fds, count, timeoutMs);
    if (result >= 0 || errno != EINTR) return result;
  }
}

// Accept and read both map to POLLIN, so listening and connected sockets are waited on alike.
// Close asks for POLLRDHUP, the peer shutting down its sending side.
short PollEventsFor(unsigned selected) {
  short events = 0;
  if (selected & (kNotifyAccept | kNotifyRead)) events |= POLLIN;
  if (selected & kNotifyWrite) events |= POLLOUT;
  if (selected & kNotifyClose) events |= POLLRDHUP;
  return events;
}

// Hang-up, error and invalid-descriptor conditions count as close only when close was selected; a
// bit outside `selected` is never reported.
unsigned NotificationsFrom(short revents, unsigned selected) {
  unsigned reported = 0;
  if (revents & POLLIN) reported |= selected & (kNotifyAccept | kNotifyRead);
  if (revents & POLLOUT) reported |= selected & kNotifyWrite;
  if (revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) reported |= selected & kNotifyClose;
  return reported;
}

}  // namespace

SocketStopEvent::SocketStopEvent() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

SocketStopEvent::~SocketStopEvent() {
  if (fd_ >= 0) close(fd_);
}

// The eventfd stays readable while its counter is nonzero: set writes to it,
// reset drains it.
bool SocketStopEvent::Set() {
  const std::uint64_t one = 1;
  return fd_ >= 0 && write(fd_, &one, sizeof one) == sizeof one;
}

bool SocketStopEvent::Reset() {
  if (fd_ < 0) return false;
  std::uint64_t value = 0;
  // One read takes the whole counter back to zero. EAGAIN means it already was zero, which also
  // counts as reset.
  return read(fd_, &value, sizeof value) == sizeof value || errno == EAGAIN;
}

bool SocketStopEvent::IsSet() const { return Wait(0); }

bool SocketStopEvent::Wait(int timeoutMs) const {
  if (fd_ < 0) return false;
  pollfd fd{fd_, POLLIN, 0};
  return PollRetrying(&fd, 1, timeoutMs < 0 ? -1 : timeoutMs) > 0 && (fd.revents & POLLIN);
}

int WaitForEitherEvent(const SocketStopEvent& first, const SocketStopEvent& second, int timeoutMs) {
  if (!first.IsValid() || !second.IsValid()) return -1;
  pollfd fds[2] = {{first.Descriptor(), POLLIN, 0}, {second.Descriptor(), POLLIN, 0}};
  if (PollRetrying(fds, 2, timeoutMs < 0 ? -1 : timeoutMs) <= 0) return -1;
  if (fds[0].revents & POLLIN) return 0;
  return (fds[1].revents & POLLIN) ? 1 : -1;
}

SocketWait WaitForSocketEvents(SocketFd socket, unsigned selected, const SocketStopEvent& stop, int timeoutMs,
                               unsigned* reported) {
  *reported = 0;
  if (!stop.IsValid() || socket < 0) return SocketWait::kFailed;
  pollfd fds[2] = {{stop.Descriptor(), POLLIN, 0}, {socket, PollEventsFor(selected), 0}};
  // The loop polls again, with the whole timeoutMs, whenever poll reports readiness that none of
  // the checks below accepts.
  for (;;) {
    const int ready = PollRetrying(fds, 2, timeoutMs < 0 ? -1 : timeoutMs);
    if (ready < 0) return SocketWait::kFailed;
    if (ready == 0) return SocketWait::kTimeout;
    if (fds[0].revents & POLLIN) return SocketWait::kStop;
    *reported = NotificationsFrom(fds[1].revents, selected);
    if (*reported != 0) return SocketWait::kSocket;
    // Only conditions nobody selected (an error while no close is selected):
    // the socket cannot be waited on any more.
    if (fds[1].revents != 0) return SocketWait::kFailed;
  }
}

}  // namespace net
