/*
 * Asks the window manager, over Qt's native X11 connection, to cancel a move it is making.
 * CancelSystemMove first fetches the atom for the message name and the window's root. Each is a
 * blocking round trip whose reply a ReplyPointer frees. It then sends a 32-bit client message to
 * that root and flushes it. Without an X11 connection, or when either reply is missing, nothing is
 * sent and false comes back.
 */
#include "player/main_window/system_move_cancel.h"

#include "store/failure_log.h"

#include <QGuiApplication>
#include <qguiapplication_platform.h>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace player {
namespace {

// The window manager message that moves or resizes a window, and its cancel.
constexpr char kMoveResize[] = "_NET_WM_MOVERESIZE";
constexpr uint32_t kMoveResizeCancel = 11;
// Source indication for a normal application, as the window manager specification defines it.
constexpr uint32_t kSourceApplication = 1;

// xcb replies are malloc-allocated for the caller to free; this frees them with std::free on every
// return path.
template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

// With only_if_exists at 0 the server creates the atom when it is new; a null reply gives
// XCB_ATOM_NONE.
xcb_atom_t MoveResizeAtom(xcb_connection_t* connection) {
  const ReplyPointer<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(kMoveResize), kMoveResize),
                            nullptr),
      &std::free);
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The tree query is used only for its root; a null reply gives XCB_WINDOW_NONE.
xcb_window_t RootOf(xcb_connection_t* connection, xcb_window_t window) {
  const ReplyPointer<xcb_query_tree_reply_t> reply(
      xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr), &std::free);
  return reply ? reply->root : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
}

}  // namespace

bool CancelSystemMove(const QWindow& window) {
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return false;
  const auto target = static_cast<xcb_window_t>(window.winId());
  const xcb_atom_t moveResize = MoveResizeAtom(connection);
  const xcb_window_t root = RootOf(connection, target);
  if (moveResize == XCB_ATOM_NONE || root == XCB_WINDOW_NONE) {
    qCWarning(lcTolvarine) << "the window manager's move could not be ended: the display did not answer";
    return false;
  }
  // Value-initialized, so the data words not set below (0, 1 and 3) stay zero.
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = target;
  message.type = moveResize;
  // Word 2 holds the action and word 4 the source indication.
  message.data.data32[2] = kMoveResizeCancel;
  message.data.data32[4] = kSourceApplication;
  // Messages for the window manager go to the root with the substructure redirect and notify
  // masks, and propagate is 0.
  xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  // Flushing sends the request now, not with some later one.
  xcb_flush(connection);
  return true;
}

}  // namespace player
