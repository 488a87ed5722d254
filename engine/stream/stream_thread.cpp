#include "engine/stream/stream_thread.h"

#include "engine/application/application.h"
#include "engine/application/wait_with_messages.h"
#include "engine/stream/stream_socket.h"
#include "engine/stream/stream_url.h"
#include "platform/win/waitable.h"

#include <memory>

namespace {

constexpr win::DWORD kPauseAfterDropMs = 500;
constexpr win::DWORD kReconnectIntervalMs = 1000;

std::unique_ptr<CStreamSocket> Connect(const StreamUrlParts& station, const win::HANDLE& stop) {
  auto socket = std::make_unique<CStreamSocket>();
  if (!socket->ConnectAndRequest(station.host, station.port, station.path, stop)) return nullptr;
  return socket;
}

}  // namespace

win::DWORD StreamThreadProc(Application* app) {
  std::string url;
  {
    win::Lock lock(app->m_cs);
    url = app->m_strURL;
  }
  const win::HANDLE stop = app->StreamStopEvent();
  const StreamUrlParts station = SplitStreamUrl(url);
  if (station.host.empty()) return 0;

  std::unique_ptr<CStreamSocket> socket = Connect(station, stop);
  if (!socket) {
    // A connect ended by the stop found nothing out about the station.
    if (!WaitWithMessages(stop, 0)) app->FireStationOffline();
    return 0;
  }
  for (;;) {
    bool stopped = app->ReadStream(*socket);
    socket.reset();
    win::Sleep(kPauseAfterDropMs);
    if (WaitWithMessages(stop, 0)) stopped = true;
    if (stopped) return 0;

    // One report per drop; the attempts that follow are silent until one
    // succeeds, whose reply header announces the station again.
    app->FireConnectionDropped();
    while (!socket) {
      if (WaitWithMessages(stop, kReconnectIntervalMs)) return 0;
      socket = Connect(station, stop);
    }
  }
}
