// While the toolkit connects to its display, a server that goes away leaves
// it reading replies that never came, and it faults on the first one missing.
// That fault of the GUI thread, with the display gone, is the lost display;
// any other fault stays what it is.
#pragma once

namespace player {

// From now on a fault (SIGSEGV) of the calling thread, the GUI thread, ends
// the program through `endForLoss` when `displayGone` says the display went
// away. Both must be safe in a signal handler; `endForLoss` never returns.
// Any other fault, of this thread or another, takes the action the handler
// in place before gives it; unless that action ends the process, this
// handler stays in place.
void CatchFaultsWhileConnecting(bool (*displayGone)(), void (*endForLoss)());
// Puts the handler in place before back.
void StopCatchingFaultsWhileConnecting();

}  // namespace player
