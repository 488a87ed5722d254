// The display going away (the X server ends, the connection to it breaks).
// The toolkit and the X library both end the program with exit() on the GUI
// thread when that happens, which destroys process-wide objects while engine
// threads still use them, or waits for ever for a thread that waits for the
// window; while the toolkit connects it reports the loss as a failure of its
// own and aborts. Watched here first, from before the toolkit's start,
// whichever of them notices: one line on stderr, the engine stopped and the
// database closed without running any more of the toolkit's events, then the
// process ends at once with status 1, without exit-time destructors.
#pragma once

#include <functional>
#include <string>

namespace player {

// Before the application object exists: opens the X display `display` that
// the toolkit is about to open, and watches that connection until a
// DisplayLossWatch watches the toolkit's own. A loss from here on, while the
// toolkit connects and sets itself up (which it would answer with its report
// and an abort, or with exit()), ends the program as a loss does later.
// False, watching nothing, when the display cannot be opened or has no such
// screen.
bool WatchDisplayBeforeToolkit(const std::string& display);

// For as long as one exists, nothing the GUI thread started needs stopping
// when the display goes: the main window's load, up to the first station's
// request. The GUI thread may be held there in calls that run no events (the
// start-up work's waits, the engine's load, the catalog check's request to
// its service), so a loss meanwhile is ended by the watch's own thread when
// the GUI thread has not come to it within a moment. GUI thread only.
class NothingToStopYet {
 public:
  NothingToStopYet();
  ~NothingToStopYet();
  NothingToStopYet(const NothingToStopYet&) = delete;
  NothingToStopYet& operator=(const NothingToStopYet&) = delete;
};

class DisplayLossWatch {
 public:
  // Watches the application's X display, when it runs on one (the offscreen
  // platform has none), in place of the connection watched since before the
  // application object. `endWithoutDisplay` runs on the GUI thread once the
  // display has gone, before the process ends.
  explicit DisplayLossWatch(std::function<void()> endWithoutDisplay);
  // Stops watching; the application object still exists.
  ~DisplayLossWatch();
  DisplayLossWatch(const DisplayLossWatch&) = delete;
  DisplayLossWatch& operator=(const DisplayLossWatch&) = delete;
};

}  // namespace player
