// The one entry of the conversion module (libTolvarineConversion.so), which
// the engine library loads from its own folder the first time it finishes a
// track. Both are built from this tree together, so the request and the
// result cross as the C++ types they are.
#pragma once

#include "engine/finisher/track_conversion.h"

// Runs ConvertTrack(*request) and stores what it returns in *result.
extern "C" void TolvarineConvertTrack(const TrackConversion* request, TrackConversionResult* result);

inline constexpr const char* kConvertTrackEntryName = "TolvarineConvertTrack";
