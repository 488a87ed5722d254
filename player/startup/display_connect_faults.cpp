#include "player/startup/display_connect_faults.h"

#include <csignal>
#include <unistd.h>

namespace player {

namespace {

struct sigaction g_faultBefore {};
bool g_faultsCaught = false;
pid_t g_guiThreadId = 0;
bool (*g_displayGone)() = nullptr;
void (*g_endForLoss)() = nullptr;

// A fault that is no lost display gets what the handler before ours would
// have given it, and ours stays in place: a fault of another thread must not
// turn the GUI thread's loss handling off. A handler before ours is called as
// the system would have called it. The default action ends the whole process
// (a fault cannot be ignored), so only then is ours put aside: the fault,
// raised again, ends the process as it would have.
void PassOn(int signal, siginfo_t* info, void* context) {
  if ((g_faultBefore.sa_flags & SA_SIGINFO) != 0) {
    g_faultBefore.sa_sigaction(signal, info, context);
  } else if (g_faultBefore.sa_handler != SIG_DFL && g_faultBefore.sa_handler != SIG_IGN) {
    g_faultBefore.sa_handler(signal);
  } else {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigaction(signal, &byDefault, nullptr);
    // A fault of the processor repeats on the return; one sent by kill()
    // waits, blocked while this handler runs, until then.
    ::raise(signal);
  }
}

extern "C" void OnFaultWhileConnecting(int signal, siginfo_t* info, void* context) {
  if (::gettid() == g_guiThreadId && g_displayGone()) g_endForLoss();
  PassOn(signal, info, context);
}

}  // namespace

void CatchFaultsWhileConnecting(bool (*displayGone)(), void (*endForLoss)()) {
  if (g_faultsCaught) return;
  g_faultsCaught = true;
  g_guiThreadId = ::gettid();
  g_displayGone = displayGone;
  g_endForLoss = endForLoss;
  struct sigaction handler {};
  handler.sa_sigaction = OnFaultWhileConnecting;
  sigemptyset(&handler.sa_mask);
  // The alternate stack a handler before ours may have set up stays in use.
  handler.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigaction(SIGSEGV, &handler, &g_faultBefore);
}

void StopCatchingFaultsWhileConnecting() {
  if (!g_faultsCaught) return;
  g_faultsCaught = false;
  sigaction(SIGSEGV, &g_faultBefore, nullptr);
}

}  // namespace player
