// The Qt side of the engine's message queues on the GUI thread. Once installed,
// a wake posted by an engine thread reaches the GUI thread inside every loop
// Qt runs (the main loop, modal dialogs, message boxes) and inside the engine's
// own waits with messages (StopStream).
#pragma once

namespace player {

// Installs the adapter for the calling thread (the GUI thread), once; later
// calls do nothing. main() and the tests call it after creating the QApplication.
void InstallQtHostLoop();

// From now on the engine's waits on the GUI thread, and DoEvents, run only the
// engine's queued window messages, never the toolkit's events: for an end
// without the display, whose loss the toolkit would answer with exit().
void SuspendToolkitEvents();

// "Let pending window messages run": runs the engine's queued window messages
// of this thread and Qt's pending events once.
void DoEvents();

}  // namespace player
