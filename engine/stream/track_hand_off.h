// Who finishes a handed-over track. Normally the track finisher; tests of the
// stream put a body of their own in its place to see each TrackJob (and may
// pass it on to the real finisher).
#pragma once

#include "platform/win/types.h"

#include <functional>

struct TrackJob;

using TrackFinishBody = std::function<win::DWORD(TrackJob*)>;

// The body a new finishing thread runs with its job (which it then owns).
TrackFinishBody CurrentTrackFinishBody();
// Puts `body` in place of the finisher; an empty function puts it back.
void SetTrackFinishBodyForTests(TrackFinishBody body);
