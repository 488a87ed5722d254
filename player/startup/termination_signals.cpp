#include "player/startup/termination_signals.h"

#include "platform/win/end_request.h"
#include "platform/win/waitable.h"
#include "player/startup/descriptor_watch.h"
#include "store/failure_log.h"

#include <QMetaObject>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace player {

namespace {

constexpr std::array kEndSignals{SIGTERM, SIGHUP, SIGINT};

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

// Where nothing reads the pipe, the signals this program handles end it at
// once again.
void RestoreDefaultEndSignals() {
  for (const int signal : kEndSignals) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == OnEndSignal) {
      std::signal(signal, SIG_DFL);
    }
  }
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
  reader_ = std::make_unique<DescriptorWatch>(g_wakeRead, POLLIN, [this](const DescriptorWatch&) { return ReadRequests(); });
  if (!reader_->Watching()) RestoreDefaultEndSignals();
}

TerminationSignals::~TerminationSignals() = default;

bool TerminationSignals::ReadRequests() {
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
  return got != 0;  // 0: the pipe's writing end is gone, no signal can come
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
