#include "player/engine_client/qt_host_loop.h"

#include "platform/win/host_loop.h"
#include "platform/win/message_queue.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

#include <atomic>

namespace player {

namespace {

std::atomic<bool> g_toolkitEventsSuspended{false};

// Runs the engine's queued window messages of the calling thread.
void DispatchEngineMessages() {
  win::MSG msg;
  while (win::PeekMessage(&msg, 0, 0, 0, win::PM_REMOVE)) {
    if (msg.message == win::WM_QUIT) continue;
    win::TranslateMessage(&msg);
    win::DispatchMessage(&msg);
  }
}

class QtHostLoop final : public win::HostLoop {
 public:
  explicit QtHostLoop(QObject* guiContext) : context_(guiContext) {}

  // Any thread. A queued call reaches the GUI thread in whatever loop it
  // runs: the main loop, a modal dialog's, a message box's. One call at a
  // time is enough: it dispatches everything queued by then.
  void wake() override {
    if (wakePending_.exchange(true)) return;
    QMetaObject::invokeMethod(
        context_,
        [this] {
          wakePending_ = false;
          DispatchEngineMessages();
        },
        Qt::QueuedConnection);
  }

  // GUI thread, inside the engine's waits (StopStream): Qt's own events.
  void pump() override {
    if (!g_toolkitEventsSuspended) QCoreApplication::processEvents(QEventLoop::AllEvents);
  }

  // Qt's events cannot wake the engine's waits, so a wait on the GUI thread
  // looks after them this often.
  win::DWORD pollIntervalMs() const override { return 15; }

 private:
  QObject* context_;
  std::atomic<bool> wakePending_{false};
};

}  // namespace

void InstallQtHostLoop() {
  static QtHostLoop* host = nullptr;
  if (host) return;
  // Lives as long as the application object: queued wakes go to it.
  auto* context = new QObject(QCoreApplication::instance());
  host = new QtHostLoop(context);
  win::EnsureMessageQueue();
  win::SetHostLoop(host);
}

void SuspendToolkitEvents() { g_toolkitEventsSuspended = true; }

void DoEvents() { win::DispatchPendingMessages(); }

}  // namespace player
