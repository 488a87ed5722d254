/*
 * Runs a loop on a thread of its own that polls the watched descriptor together with an eventfd.
 * The destructor writes to that eventfd, which wakes every later poll on the thread, so Wait and
 * Pause return false and the loop ends before the join.
 */
#include "player/startup/descriptor_watch.h"

#include "store/failure_log.h"

#include <poll.h>
#include <sys/eventfd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <unistd.h>

namespace player {

DescriptorWatch::DescriptorWatch(int descriptor, short events, Ready ready) {
  stop_ = ::eventfd(0, EFD_CLOEXEC);
  if (stop_ < 0) {
    qCWarning(lcTolvarine, "A watch on its own thread cannot start: no event descriptor (%s)", strerror(errno));
    return;
  }
  thread_ = std::thread([this, descriptor, events, ready = std::move(ready)] {
    // When ready returns false the thread ends by itself; the destructor's write then wakes no one
    // and the join returns at once.
    while (Wait(descriptor, events, -1) && ready(*this)) {
    }
  });
}

DescriptorWatch::~DescriptorWatch() {
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(stop_, &one, sizeof one);
    thread_.join();
  }
  if (stop_ >= 0) ::close(stop_);
}

bool DescriptorWatch::Pause(int milliseconds) const { return Wait(-1, 0, milliseconds); }

bool DescriptorWatch::Wait(int descriptor, short events, int milliseconds) const {
  std::array<pollfd, 2> watched{{{stop_, POLLIN, 0}, {descriptor, events, 0}}};
  // With descriptor -1 only the stop descriptor is polled, so Pause is a timed sleep that the end
  // cuts short.
  const nfds_t count = descriptor >= 0 ? 2 : 1;
  for (;;) {
    const int ready = ::poll(watched.data(), count, milliseconds);
    // A signal during the poll restarts it with the full timeout, not the time left.
    if (ready < 0 && errno == EINTR) continue;
    // A failed wait ends the watch, as its end does.
    return ready >= 0 && watched[0].revents == 0;
  }
}

}  // namespace player
