// The process's "asked to end" event. This layer is one shared library for
// the program and the engine library, so both see the same event. Whoever
// hears the request from outside (the program's termination signals) sets
// it; a transfer that a thread waits on synchronously takes it as its cancel
// handle, so that a slow server cannot hold the end up. It is never reset:
// once the program is ending, such transfers give up at once.
#pragma once

#include "platform/win/types.h"

namespace win {

// A manual-reset event, unsignalled until the end is requested.
const HANDLE& EndRequestedEvent();

}  // namespace win
