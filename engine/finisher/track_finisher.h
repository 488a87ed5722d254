// The finishing of one completed track, on a thread of its own: cut points at
// the quietest moments of its first and last twenty seconds, MP3 cut or WMA
// transcode with tags, the rewind cache, recording, and the work file's end.
#pragma once

#include "platform/win/types.h"

struct TrackJob;

// Thread entry for a job made on the heap by the stream; the thread owns and
// deletes it. 0 when the track was dealt with (finished, or deleted on
// purpose), 1 when a step failed: a failed cut or conversion leaves its files
// in the work folder; a track the cache could not take is still recorded and
// its work file deleted.
win::DWORD TrackFinishThreadProc(TrackJob* job);

// The work of TrackFinishThreadProc on a job the caller keeps.
win::DWORD FinishTrack(const TrackJob& job);
