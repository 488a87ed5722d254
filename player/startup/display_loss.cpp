#include "player/startup/display_loss.h"

#include "player/engine_client/qt_host_loop.h"
#include "store/failure_log.h"

#include <QGuiApplication>

#include <X11/Xlib.h>
#include <glib.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace player {

namespace {

constexpr int kLostDisplayStatus = 1;
constexpr char kLostDisplayLine[] = "Tolvarine: the display went away; the program ends.\n";
// The engine's stop has this long; then the process ends without it.
constexpr auto kStopLimit = std::chrono::seconds(20);

std::atomic<xcb_connection_t*> g_connection{nullptr};
std::function<void()> g_endWithoutDisplay;  // GUI thread only
std::thread::id g_guiThread;
std::atomic<bool> g_ending{false};

bool DisplayBroken() {
  xcb_connection_t* connection = g_connection.load();
  return connection != nullptr && xcb_connection_has_error(connection) != 0;
}

[[noreturn]] void EndForLostDisplay() {
  // Whatever notices the loss again while the engine stops (a message box's
  // own loop, the X library) only ends the process.
  if (g_ending.exchange(true)) _exit(kLostDisplayStatus);
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kLostDisplayLine, sizeof kLostDisplayLine - 1);
  if (std::this_thread::get_id() == g_guiThread && g_endWithoutDisplay) {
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
QtMessageHandler g_shownMessages = nullptr;
void QuietOnceDisplayBroken(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (!DisplayBroken() && g_shownMessages) g_shownMessages(type, context, message);
}

}  // namespace

DisplayLossWatch::DisplayLossWatch(std::function<void()> endWithoutDisplay) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection()) return;
  g_guiThread = std::this_thread::get_id();
  g_endWithoutDisplay = std::move(endWithoutDisplay);
  g_connection = x11->connection();
  XSetIOErrorHandler(OnXlibInputOutputError);
  g_shownMessages = qInstallMessageHandler(QuietOnceDisplayBroken);
  t_guiThreadExit.watched = true;
  g_brokenDisplaySource = g_source_new(&g_brokenDisplayFuncs, sizeof(GSource));
  g_source_set_priority(g_brokenDisplaySource, G_PRIORITY_HIGH);
  g_socketTag = g_source_add_unix_fd(g_brokenDisplaySource, xcb_get_file_descriptor(g_connection),
                                     static_cast<GIOCondition>(G_IO_HUP | G_IO_ERR));
  g_source_attach(g_brokenDisplaySource, g_main_context_default());
  static const bool registered = std::atexit(EndIfDisplayBrokeAtExit) == 0;
  if (!registered) qCWarning(lcTolvarine, "A lost display is not watched for at exit");
}

DisplayLossWatch::~DisplayLossWatch() {
  if (!g_connection) return;
  g_connection = nullptr;
  qInstallMessageHandler(g_shownMessages);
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
