#include "player/startup/termination_signals.h"

#include "platform/win/end_request.h"
#include "platform/win/waitable.h"
#include "store/failure_log.h"

#include <QMetaObject>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace player {

namespace {

constexpr std::array kEndSignals{SIGTERM, SIGHUP, SIGINT};
// Without an eventfd to end it, the reader looks at its stop flag this often.
constexpr int kStopPollMs = 100;

// Written by the handler, read by TerminationSignals' reader; -1 until installed.
int g_wakeRead = -1;
int g_wakeWrite = -1;

extern "C" void OnEndSignal(int) {
  const int saved = errno;
  const char byte = 1;
  // A full pipe already holds a request: the byte is not needed.
  [[maybe_unused]] const ssize_t written = ::write(g_wakeWrite, &byte, 1);
  errno = saved;
}

}  // namespace

void InstallTerminationSignals() {
  if (g_wakeWrite < 0) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
      qCWarning(lcTolvarine, "TERM, HUP and INT end the program at once: no pipe to hear them (%s)",
                strerror(errno));
      return;
    }
    g_wakeRead = ends[0];
    g_wakeWrite = ends[1];
  }
  for (const int signal : kEndSignals) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction wanted {};
    wanted.sa_handler = OnEndSignal;
    sigemptyset(&wanted.sa_mask);
    // Interrupted system calls of other threads go on by themselves where they can.
    wanted.sa_flags = SA_RESTART;
    sigaction(signal, &wanted, nullptr);
  }
}

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
  if (g_wakeRead < 0) return;
  stopFd_ = ::eventfd(0, EFD_CLOEXEC);
  if (stopFd_ < 0) {
    qCWarning(lcTolvarine, "the termination signals' reader ends late: no eventfd (%s)", strerror(errno));
  }
  reader_ = std::thread([this] { ReadRequests(); });
}

TerminationSignals::~TerminationSignals() {
  if (reader_.joinable()) {
    stopping_ = true;
    if (stopFd_ >= 0) {
      const std::uint64_t one = 1;
      [[maybe_unused]] const ssize_t written = ::write(stopFd_, &one, sizeof one);
    }
    reader_.join();
  }
  if (stopFd_ >= 0) ::close(stopFd_);
}

void TerminationSignals::ReadRequests() {
  std::array<pollfd, 2> watched{{{g_wakeRead, POLLIN, 0}, {stopFd_, POLLIN, 0}}};
  const int count = stopFd_ >= 0 ? 2 : 1;
  while (!stopping_) {
    const int ready = ::poll(watched.data(), count, stopFd_ >= 0 ? -1 : kStopPollMs);
    if (ready < 0 && errno != EINTR) {
      qCWarning(lcTolvarine, "TERM, HUP and INT are no longer heard (%s)", strerror(errno));
      return;
    }
    if (ready <= 0 || watched[0].revents == 0) continue;
    char bytes[64];
    bool requested = false;
    ssize_t got = 0;
    while ((got = ::read(g_wakeRead, bytes, sizeof bytes)) > 0) requested = true;
    if (requested) {
      // Before the GUI thread hears of it: it may be stuck in a transfer
      // that only this event ends.
      win::SetEvent(win::EndRequestedEvent());
      Announce();
    }
    if (got == 0) return;  // the pipe's writing end is gone: no signal can come
  }
}

void TerminationSignals::Announce() {
  if (announcing_.exchange(true)) return;
  QMetaObject::invokeMethod(
      this,
      [this] {
        announcing_ = false;
        emit EndRequested();
      },
      Qt::QueuedConnection);
}

}  // namespace player
