// The stream thread: connects to the station, reads until the connection
// ends, reports a drop and reconnects every second until it is stopped.
#pragma once

#include "platform/win/types.h"

class Application;

// Entry of the thread StartStream starts; exit code 0.
win::DWORD StreamThreadProc(Application* app);
