#include "player/startup/display_loss.h"

#include "platform/win/end_request.h"
#include "platform/win/waitable.h"
#include "player/engine_client/qt_host_loop.h"
#include "player/startup/descriptor_watch.h"
#include "player/startup/display_connect_faults.h"
#include "player/startup/display_probe.h"
#include "store/failure_log.h"

#include <QGuiApplication>

#include <X11/Xlib.h>
#include <glib.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace player {

namespace {

constexpr int kLostDisplayStatus = 1;
constexpr char kLostDisplayLine[] = "Tolvarine: the display went away; the program ends.\n";
// The engine's stop has this long; then the process ends without it.
constexpr auto kStopLimit = std::chrono::seconds(20);
// A failure of the toolkit's start gives the display this long to show that
// it went away (the server closes its connections one after another).
constexpr int kStartFailureWaitMs = 1000;
// How long the GUI thread has to come to a loss before the hang-up watch
// takes it as held.
constexpr int kGuiThreadHeldMs = 1000;

std::atomic<xcb_connection_t*> g_connection{nullptr};
std::function<void()> g_endWithoutDisplay;  // GUI thread only
std::thread::id g_guiThread;
std::atomic<bool> g_ending{false};
std::atomic<int> g_nothingToStop{0};

bool DisplayBroken() {
  xcb_connection_t* connection = g_connection.load();
  return (connection != nullptr && xcb_connection_has_error(connection) != 0) || DisplayProbeLost();
}

void SayLost() {
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kLostDisplayLine, sizeof kLostDisplayLine - 1);
}

// Safe in a signal handler.
[[noreturn]] void SayLostAndEnd() {
  if (!g_ending.exchange(true)) SayLost();
  _exit(kLostDisplayStatus);
}

[[noreturn]] void EndForLostDisplay() {
  const bool stopsEngine = std::this_thread::get_id() == g_guiThread && g_endWithoutDisplay;
  // Whatever notices the loss again while the engine stops (a message box's
  // own loop, the X library) only ends the process.
  if (g_ending.exchange(true)) _exit(kLostDisplayStatus);
  SayLost();
  if (!stopsEngine) _exit(kLostDisplayStatus);
  std::thread([] {
    std::this_thread::sleep_for(kStopLimit);
    _exit(kLostDisplayStatus);
  }).detach();
  // Engine waits on this thread run the engine's own messages from here
  // on, never the toolkit's events, which would end the program again.
  SuspendToolkitEvents();
  try {
    g_endWithoutDisplay();
  } catch (...) {
    LogCurrentFailure("Stopping the engine after the display went away");
  }
  _exit(kLostDisplayStatus);
}

// The X library calls this, instead of its own handler that calls exit(),
// when its connection breaks; it must not return.
int OnXlibInputOutputError(Display*) { EndForLostDisplay(); }

// A main-loop source of a higher priority than the toolkit's, on the X
// connection's socket: the loop that would have the toolkit read the broken
// connection (and call exit()) runs this one alone, mostly before the toolkit
// has noticed anything (the socket hangs up the moment the server goes).
gpointer g_socketTag = nullptr;
bool SocketHungUp(GSource* source) {
  return g_socketTag != nullptr && (g_source_query_unix_fd(source, g_socketTag) & (G_IO_HUP | G_IO_ERR)) != 0;
}
gboolean BrokenDisplayPrepare(GSource*, gint* timeout) {
  *timeout = -1;
  return DisplayBroken();
}
gboolean BrokenDisplayCheck(GSource* source) { return SocketHungUp(source) || DisplayBroken(); }
gboolean BrokenDisplayDispatch(GSource*, GSourceFunc, gpointer) { EndForLostDisplay(); }
GSourceFuncs g_brokenDisplayFuncs{BrokenDisplayPrepare, BrokenDisplayCheck, BrokenDisplayDispatch, nullptr, nullptr,
                                  nullptr};
GSource* g_brokenDisplaySource = nullptr;

// The GUI thread's loop ends the program at once on a loss; one held in a
// call that runs no events, while nothing needs stopping, is not waited for.
// Otherwise the transfer it may wait on (a catalog request to a slow service)
// gives up, as for any request to end, and the GUI thread comes to the loss.
// The hang-up watch is a thread of its own: it waits here while the GUI
// thread is held, so the termination signals' reader has another.
std::unique_ptr<DescriptorWatch> g_hangUpWatch;
void EndIfGuiThreadHeld() {
  win::SetEvent(win::EndRequestedEvent());
  if (g_nothingToStop.load() > 0 && !g_ending.exchange(true)) {
    SayLost();
    _exit(kLostDisplayStatus);
  }
}
// On the watch's thread, once the X socket has hung up (it is never read
// there: the toolkit reads it).
bool OnSocketHungUp(const DescriptorWatch& watch) {
  g_main_context_wakeup(nullptr);
  while (watch.Pause(kGuiThreadHeldMs)) EndIfGuiThreadHeld();
  return false;
}

// exit() runs the calling thread's thread_local destructors before any
// exit-time handler or static destructor. This one lives on the GUI thread,
// so when the toolkit calls exit() there over a broken display (it noticed
// first, within the loop's step), the end above still runs while everything
// the engine's threads use stands.
struct GuiThreadExit {
  bool watched = false;
  ~GuiThreadExit() {
    if (watched && DisplayBroken()) EndForLostDisplay();
  }
};
thread_local GuiThreadExit t_guiThreadExit;

// exit() on another thread while the display is broken still ends here.
void EndIfDisplayBrokeAtExit() {
  if (DisplayBroken()) EndForLostDisplay();
}

// Once the display is gone, the program's own line says so: what the toolkit
// (or anything else) would report on the way out is not shown beside it.
// Until the toolkit's connection is watched nothing needs saving, and the
// toolkit reports a loss while it connects (then calls exit() or aborts):
// such a report ends the program at once. A fatal message is a lost display
// whenever the display went away with it, not an abort.
QtMessageHandler g_shownMessages = nullptr;
void OnToolkitMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  const bool lost = DisplayBroken() || (type == QtFatalMsg && DisplayProbeLost(kStartFailureWaitMs));
  if (lost && (type == QtFatalMsg || DisplayProbeOpen())) EndForLostDisplay();
  if (!lost && g_shownMessages) g_shownMessages(type, context, message);
}

// A write to the X connection once the server has gone raises SIGPIPE, which
// would end the program before anything noticed the loss. The writer gets
// EPIPE instead, and the broken connection ends the program as a loss. (A
// handler, unlike ignoring the signal, is not passed on to programs started
// from here.)
extern "C" void OnBrokenPipe(int) {}

void HearBrokenPipes() {
  struct sigaction handler {};
  handler.sa_handler = OnBrokenPipe;
  sigemptyset(&handler.sa_mask);
  handler.sa_flags = SA_RESTART;
  sigaction(SIGPIPE, &handler, nullptr);
}

// What ends the program on a lost display from wherever it is noticed, in
// force once the first connection (the probe or the toolkit's) is watched.
void InstallLossHandlers() {
  if (g_shownMessages) return;
  g_guiThread = std::this_thread::get_id();
  HearBrokenPipes();
  XSetIOErrorHandler(OnXlibInputOutputError);
  g_shownMessages = qInstallMessageHandler(OnToolkitMessage);
  t_guiThreadExit.watched = true;
  static const bool registered = std::atexit(EndIfDisplayBrokeAtExit) == 0;
  if (!registered) qCWarning(lcTolvarine, "A lost display is not watched for at exit");
}

}  // namespace

NothingToStopYet::NothingToStopYet() { ++g_nothingToStop; }

NothingToStopYet::~NothingToStopYet() { --g_nothingToStop; }

bool WatchDisplayBeforeToolkit(const std::string& display) {
  if (!OpenDisplayProbe(display)) return false;
  InstallLossHandlers();
  CatchFaultsWhileConnecting([] { return DisplayProbeHungUp(kStartFailureWaitMs); }, SayLostAndEnd);
  return true;
}

DisplayLossWatch::DisplayLossWatch(std::function<void()> endWithoutDisplay) {
  StopCatchingFaultsWhileConnecting();
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection()) {
    CloseDisplayProbe();
    return;
  }
  g_endWithoutDisplay = std::move(endWithoutDisplay);
  g_connection = x11->connection();
  InstallLossHandlers();
  // The toolkit put its own in place while it connected (one that calls exit()).
  XSetIOErrorHandler(OnXlibInputOutputError);
  // The toolkit's connection is watched from here on, its loss seen as the
  // probe's would be.
  CloseDisplayProbe();
  g_brokenDisplaySource = g_source_new(&g_brokenDisplayFuncs, sizeof(GSource));
  g_source_set_priority(g_brokenDisplaySource, G_PRIORITY_HIGH);
  g_socketTag = g_source_add_unix_fd(g_brokenDisplaySource, xcb_get_file_descriptor(g_connection),
                                     static_cast<GIOCondition>(G_IO_HUP | G_IO_ERR));
  g_source_attach(g_brokenDisplaySource, g_main_context_default());
  g_hangUpWatch = std::make_unique<DescriptorWatch>(xcb_get_file_descriptor(g_connection), POLLRDHUP, OnSocketHungUp);
}

DisplayLossWatch::~DisplayLossWatch() {
  if (!g_connection) return;
  g_hangUpWatch.reset();
  g_connection = nullptr;
  qInstallMessageHandler(g_shownMessages);
  g_shownMessages = nullptr;
  t_guiThreadExit.watched = false;
  if (g_brokenDisplaySource) {
    g_source_destroy(g_brokenDisplaySource);
    g_source_unref(g_brokenDisplaySource);
    g_brokenDisplaySource = nullptr;
    g_socketTag = nullptr;
  }
  g_endWithoutDisplay = nullptr;
}

}  // namespace player
