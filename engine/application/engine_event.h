// One event on its way from a worker thread to the control's window thread.
#pragma once

#include "platform/win/message_queue.h"
#include "platform/win/types.h"

#include <functional>
#include <string>
#include <variant>
#include <vector>

// A string (UTF-8) or a signed 32-bit number.
using EventArgument = std::variant<std::string, win::LONG>;

struct EngineEvent {
  win::LONG dispid = 0;
  std::vector<EventArgument> arguments;  // in the order of the event's parameters
  // Asked on the window's thread just before the event is fired: an event
  // no longer wanted by then (it answers a request a later one replaced) is
  // dropped. None: always fired.
  std::function<bool()> stillWanted = nullptr;
};

// The message that announces an event to the control window is this base plus
// the event's dispatch identifier; wParam and lParam are 0.
inline constexpr win::UINT WM_ENGINE_EVENT = win::WM_USER + 99;
