#include "player/startup/display_probe.h"

#include <xcb/xcb.h>

#include <poll.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace player {

namespace {

// Messages of any thread look at the connection, so it closes under the lock.
std::mutex g_lock;
xcb_connection_t* g_probe = nullptr;
std::atomic<int> g_socket{-1};

// Nothing is asked of the server on this connection, so nothing but its
// going makes the socket readable.
bool SocketHungUp(int socket, int waitMs, bool& readable) {
  pollfd watched{socket, POLLIN | POLLRDHUP, 0};
  if (::poll(&watched, 1, waitMs) <= 0) return false;
  readable = (watched.revents & POLLIN) != 0;
  return (watched.revents & (POLLHUP | POLLRDHUP | POLLERR)) != 0;
}

}  // namespace

bool OpenDisplayProbe(const std::string& display) {
  // Asked for the screen number, the connection fails for a screen the
  // display does not have (":0.7" of a display of one screen), which the
  // toolkit would answer with an abort.
  int screen = 0;
  xcb_connection_t* probe = xcb_connect(display.c_str(), &screen);
  if (xcb_connection_has_error(probe)) {
    xcb_disconnect(probe);
    return false;
  }
  const std::lock_guard lock(g_lock);
  g_probe = probe;
  g_socket = xcb_get_file_descriptor(probe);
  return true;
}

void CloseDisplayProbe() {
  const std::lock_guard lock(g_lock);
  g_socket = -1;
  if (g_probe) xcb_disconnect(g_probe);
  g_probe = nullptr;
}

bool DisplayProbeOpen() { return g_socket.load() >= 0; }

bool DisplayProbeLost(int waitMs) {
  const std::lock_guard lock(g_lock);
  if (!g_probe) return false;
  if (xcb_connection_has_error(g_probe)) return true;
  bool readable = false;
  if (SocketHungUp(g_socket, waitMs, readable)) return true;
  if (!readable) return false;
  // Reading what came shows a closed connection as its error.
  while (xcb_generic_event_t* event = xcb_poll_for_event(g_probe)) std::free(event);
  return xcb_connection_has_error(g_probe) != 0;
}

bool DisplayProbeHungUp(int waitMs) {
  const int socket = g_socket.load();
  bool readable = false;
  return socket >= 0 && SocketHungUp(socket, waitMs, readable);
}

}  // namespace player
