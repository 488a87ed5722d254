// The part of finishing a track that reads and writes media: the work file
// is measured (its source properties and both cut points) and, when enough
// of it is kept, turned into the finished, tagged file. What goes in and
// comes out is plain data, so that the engine library can run it in the
// conversion module, which it loads only when it first finishes a track.
#pragma once

#include "platform/win/types.h"

#include <string>

struct TrackConversion {
  std::string workFile;  // full path of the MP3 work file
  std::string track;
  std::string artist;
  std::string genre;
  std::string stationName;
  bool outputMp3 = true;  // false: WMA output
};

enum class ConversionOutcome {
  kFailed,     // measuring or converting failed: the work file (and a WMA file begun) stays
  kTooShort,   // less than twenty seconds would be kept: nothing was converted
  kConverted,  // `file` is the finished file
};

struct TrackConversionResult {
  ConversionOutcome outcome = ConversionOutcome::kFailed;
  std::string file;           // the work file cut in place, or the WMA file that replaced it
  win::LONG keptSeconds = 0;  // whole seconds between the two cut points
  win::DWORD bitrate = 0;     // the work file's bits per second
};

// Cut points at the quietest moments of the first and the last twenty
// seconds; then, unless too short, the MP3 cut or the WMA transcode with tags.
// Engine tests and benchmarks link the conversion itself; the engine library
// links a loader that runs it in the conversion module.
TrackConversionResult ConvertTrack(const TrackConversion& request);
