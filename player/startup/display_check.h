// The display the program needs, checked before anything else happens: a
// program that cannot reach its X display says so in one line and ends with
// status 1, before it makes any file or starts any thread, instead of the
// toolkit's report and an abort.
#pragma once

#include <optional>
#include <string>

namespace player {

// The X display the toolkit will open, as the environment (QT_QPA_PLATFORM,
// DISPLAY) and the toolkit's own command-line options (-platform, -display)
// say: nothing when the program runs on another platform (offscreen), an
// empty text when it runs on X11 but no display is set.
std::optional<std::string> X11DisplayToOpen(const char* platformVariable, const char* displayVariable, int argc,
                                            const char* const* argv);

// The line that says the display `display` cannot be opened (empty: none is set).
std::string CannotOpenDisplayLine(const std::string& display);

// True when the program does not run on X11, or its display opens and has
// the screen it names (and is watched from now on: see
// WatchDisplayBeforeToolkit). Otherwise writes the line above on stderr and
// returns false: main() then ends with status 1.
bool DisplayOpens(int argc, const char* const* argv);

}  // namespace player
