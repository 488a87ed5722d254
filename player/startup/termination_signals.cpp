#include "player/startup/termination_signals.h"

#include "store/failure_log.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace player {

namespace {

constexpr std::array kEndSignals{SIGTERM, SIGHUP, SIGINT};

// Written by the handler, read by the GUI thread; -1 until installed.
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
  notifier_ = std::make_unique<QSocketNotifier>(g_wakeRead, QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { Drain(); });
}

TerminationSignals::~TerminationSignals() = default;

void TerminationSignals::Drain() {
  char bytes[64];
  bool requested = false;
  while (::read(g_wakeRead, bytes, sizeof bytes) > 0) requested = true;
  if (requested) emit EndRequested();
}

}  // namespace player
