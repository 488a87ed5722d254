// Watches an X display for the moment a top-level window of a given title
// becomes visible (mapped, together with the frame a window manager put it
// in), as a second client of the display: the program being timed is not
// changed or asked anything.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <unordered_map>

struct xcb_connection_t;

namespace player_bench {

class MapWatch {
 public:
  using Clock = std::chrono::steady_clock;

  // Connects to `display` (":N") and listens to the changes of the root
  // window's children from now on.
  explicit MapWatch(const std::string& display);
  ~MapWatch();
  MapWatch(const MapWatch&) = delete;
  MapWatch& operator=(const MapWatch&) = delete;

  bool Connected() const { return connection_ != nullptr; }

  // True once a window manager runs on the display.
  bool WindowManagerRuns();

  // Waits until a top-level window titled `title` is viewable; the time the
  // display told so, or nothing after `timeoutMs`. Forgets what it learnt
  // about earlier windows first.
  std::optional<Clock::time_point> WaitForVisible(const std::string& title, int timeoutMs);

 private:
  unsigned Atom(const char* name);
  std::string Title(unsigned window);
  bool Viewable(unsigned window);
  void Listen(unsigned window, unsigned events);
  // True when this event made a window titled `title` viewable.
  bool Handle(const void* event, const std::string& title);

  xcb_connection_t* connection_ = nullptr;
  unsigned root_ = 0;
  // Frames a window manager made, with the window each holds.
  std::unordered_map<unsigned, unsigned> clientOfFrame_;
};

}  // namespace player_bench
