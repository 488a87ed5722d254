// The conversion module: the engine's media work (FFmpeg, TagLib) behind one
// entry, so that loading the engine library maps none of it.
#include "engine/conversion_module/conversion_entry.h"

extern "C" void TolvarineConvertTrack(const TrackConversion* request, TrackConversionResult* result) {
  *result = ConvertTrack(*request);
}
