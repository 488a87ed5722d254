// The program's own connection to its X display, from before the toolkit's
// start until the toolkit's connection is watched: the toolkit reports a
// display lost while it connects as a failure of its own (a fatal message, an
// exit(), a fault on a reply that never came), and this connection tells
// whether the display really went away.
#pragma once

#include <string>

namespace player {

// Opens the connection; false when the display cannot be opened or has no
// screen of the number it names (":0.7" of a display with one screen).
bool OpenDisplayProbe(const std::string& display);
// Closes it (it is then never lost).
void CloseDisplayProbe();
// True while the connection is open.
bool DisplayProbeOpen();
// The server has closed the connection, or does within `waitMs`. Any thread.
bool DisplayProbeLost(int waitMs = 0);
// The same, safe in a signal handler: it only polls the socket.
bool DisplayProbeHungUp(int waitMs);

}  // namespace player
