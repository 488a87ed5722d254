// The display going away (the X server ends, the connection to it breaks).
// The toolkit and the X library both end the program with exit() on the GUI
// thread when that happens, which destroys process-wide objects while engine
// threads still use them, or waits for ever for a thread that waits for the
// window. Watched here first, on the GUI thread, whichever of them notices:
// one line on stderr, the engine stopped and the database closed without
// running any more of the toolkit's events, then the process ends at once
// with status 1, without exit-time destructors.
#pragma once

#include <functional>

namespace player {

class DisplayLossWatch {
 public:
  // Watches the application's X display, when it runs on one (the offscreen
  // platform has none). `endWithoutDisplay` runs on the GUI thread once the
  // display has gone, before the process ends.
  explicit DisplayLossWatch(std::function<void()> endWithoutDisplay);
  // Stops watching; the application object still exists.
  ~DisplayLossWatch();
  DisplayLossWatch(const DisplayLossWatch&) = delete;
  DisplayLossWatch& operator=(const DisplayLossWatch&) = delete;
};

}  // namespace player
