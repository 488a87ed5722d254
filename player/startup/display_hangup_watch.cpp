/*
 * Runs a thread that polls the socket for a peer hang-up, alongside an eventfd that serves as its
 * stop signal. On hang-up it wakes GLib's default main context, then calls whileHeld every
 * intervalMs until the eventfd becomes readable. The destructor writes to the eventfd, joins, and
 * only then closes it. If eventfd fails, no thread starts and the destructor does nothing.
 */
#include "player/startup/display_hangup_watch.h"

#include "store/failure_log.h"

#include <glib.h>

#include <poll.h>
#include <sys/eventfd.h>

#include <cerrno>
#include <cstdint>
#include <thread>
#include <unistd.h>

namespace player {

namespace {

// True once the watch is to end (or its descriptor fails).
bool Ended(int stop, int waitMs) {
  pollfd watched{stop, POLLIN, 0};
  const int ready = ::poll(&watched, 1, waitMs);
  // A timeout (0) keeps the watch going; a readable stop descriptor, or a poll error other than
  // EINTR, ends it.
  return ready != 0 && !(ready < 0 && errno == EINTR);
}

void Watch(int socket, int stop, int intervalMs, const std::function<void()>& whileHeld) {
  // No POLLIN: this thread only hears the socket hang up.
  pollfd watched[2] = {{socket, POLLRDHUP, 0}, {stop, POLLIN, 0}};
  for (;;) {
    const int ready = ::poll(watched, 2, -1);
    if (ready < 0 && errno != EINTR) return;
    // The stop is checked before the hang-up, so a stop that arrives together with a hang-up ends
    // the watch without waking the loop.
    if (watched[1].revents != 0) return;
    if (watched[0].revents != 0) break;
  }
  g_main_context_wakeup(nullptr);
  while (!Ended(stop, intervalMs)) whileHeld();
}

}  // namespace

struct DisplayHangUpWatch::Thread {
  int stop = -1;
  std::thread thread;
};

DisplayHangUpWatch::DisplayHangUpWatch(int socket, int intervalMs, std::function<void()> whileHeld) {
  const int stop = ::eventfd(0, EFD_CLOEXEC);
  if (stop < 0) {
    qCWarning(lcTolvarine, "A lost display is seen only by the GUI thread: no event descriptor");
    return;
  }
  std::thread watching([socket, stop, intervalMs, whileHeld = std::move(whileHeld)] {
    Watch(socket, stop, intervalMs, whileHeld);
  });
  thread_ = std::make_unique<Thread>(Thread{stop, std::move(watching)});
}

DisplayHangUpWatch::~DisplayHangUpWatch() {
  if (!thread_) return;
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(thread_->stop, &one, sizeof one);
  thread_->thread.join();
  ::close(thread_->stop);
}

}  // namespace player
