/*
 * Finds the moment a titled top-level window becomes viewable from its own xcb connection: the
 * root is watched for changes to its children, each frame a window manager reparents a window into
 * is remembered with that window, and that window's own changes are then watched too.
 * WaitForVisible drains and polls the connection until a map event leaves a window with the wanted
 * title viewable. Every method but the destructor uses connection_ as the constructor set it, so
 * Connected() must be true first.
 */
#include "bench/player_startup_map_watch.h"

#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace player_bench {

namespace {

struct FreeDeleter {
  // xcb hands out replies and events in malloc'd memory that the caller releases with free().
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;

}  // namespace

MapWatch::MapWatch(const std::string& display) {
  xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
  // xcb_connect returns a connection object even when it fails, so it is disconnected here;
  // connection_ stays null and Connected() reports false.
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return;
  }
  connection_ = connection;
  root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
  Listen(root_, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
}

MapWatch::~MapWatch() {
  if (connection_) xcb_disconnect(connection_);
}

void MapWatch::Listen(unsigned window, unsigned events) {
  // This sets the window's whole event mask, replacing whatever mask this client set on it before.
  const uint32_t mask[] = {events};
  xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, mask);
  xcb_flush(connection_);
}

unsigned MapWatch::Atom(const char* name) {
  Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : static_cast<unsigned>(XCB_ATOM_NONE);
}

std::string MapWatch::Title(unsigned window) {
  // _NET_WM_NAME is tried before WM_NAME; only 8-bit properties count, and at most 256 32-bit
  // units (1024 bytes) are read.
  for (const unsigned property : {Atom("_NET_WM_NAME"), static_cast<unsigned>(XCB_ATOM_WM_NAME)}) {
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr));
    if (!reply || reply->format != 8) continue;
    const int length = xcb_get_property_value_length(reply.get());
    if (length > 0) return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
  }
  return {};
}

bool MapWatch::Viewable(unsigned window) {
  Reply<xcb_get_window_attributes_reply_t> reply(
      xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr));
  return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

bool MapWatch::WindowManagerRuns() {
  const unsigned check = Atom("_NET_SUPPORTING_WM_CHECK");
  Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection_, xcb_get_property(connection_, 0, root_, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
  // A running manager sets this root property to one window id, which is 4 bytes.
  return reply && xcb_get_property_value_length(reply.get()) == 4;
}

bool MapWatch::Handle(const void* event, const std::string& title) {
  const auto* generic = static_cast<const xcb_generic_event_t*>(event);
  // The high bit only marks an event sent by another client, so it is masked off.
  switch (generic->response_type & 0x7f) {
    case XCB_REPARENT_NOTIFY: {
      // A window manager moved a new window into its frame: the window is
      // visible once both are mapped, in whichever order that happens.
      const auto* reparent = static_cast<const xcb_reparent_notify_event_t*>(event);
      if (reparent->parent == root_) {
        clientOfFrame_.erase(reparent->window);
        return false;
      }
      clientOfFrame_[reparent->parent] = reparent->window;
      // Once reparented, the window is no longer a child of the root, so its own map events arrive
      // only through this mask.
      Listen(reparent->window, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
      return false;
    }
    case XCB_MAP_NOTIFY: {
      const auto* map = static_cast<const xcb_map_notify_event_t*>(event);
      const auto frame = clientOfFrame_.find(map->window);
      const unsigned window = frame != clientOfFrame_.end() ? frame->second : map->window;
      // Viewable needs the window and all its ancestors mapped, so only the later of the two maps
      // passes. For example, with the frame mapped first, its client is checked and is still
      // unmapped; the client's own map then passes.
      return Viewable(window) && Title(window) == title;
    }
    default:
      return false;
  }
}

std::optional<MapWatch::Clock::time_point> MapWatch::WaitForVisible(const std::string& title, int timeoutMs) {
  // A window reparented before this call is not known, so its frame's map is checked as the frame
  // itself.
  clientOfFrame_.clear();
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Clock::now() < deadline) {
    // The time is taken before the queue is drained, so every event read in this pass reports the
    // moment the pass began.
    const Clock::time_point received = Clock::now();
    while (Reply<xcb_generic_event_t> event{xcb_poll_for_event(connection_)}) {
      if (Handle(event.get(), title)) return received;
    }
    if (xcb_connection_has_error(connection_)) return std::nullopt;
    pollfd watched{xcb_get_file_descriptor(connection_), POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // The extra millisecond keeps poll from returning at once when less than a millisecond is left
    // and the cast has truncated it to 0.
    poll(&watched, 1, static_cast<int>(std::max<long long>(left, 0)) + 1);
  }
  return std::nullopt;
}

}  // namespace player_bench
