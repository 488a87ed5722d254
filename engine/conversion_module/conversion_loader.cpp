// ConvertTrack as the engine library has it: the conversion runs in the
// conversion module beside the library, loaded the first time a track is
// finished rather than with the library, which the program loads before it
// can show its window.
#include "engine/conversion_module/conversion_entry.h"
#include "platform/com/module.h"
#include "platform/win/loaded_library.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using ConvertTrackEntry = decltype(&TolvarineConvertTrack);

// The module from this library's folder; null when it cannot be loaded,
// which is said on stderr: no track can be finished then, and nothing else
// would tell why.
ConvertTrackEntry LoadConversionModule() {
  const std::filesystem::path library = com::ThisModule().FileName();
  const std::string module = (library.parent_path() / TOLVARINE_CONVERSION_MODULE).string();
  const auto findEntry = [](win::LoadedLibrary& loaded, ConvertTrackEntry* entry) {
    return loaded.Find(kConvertTrackEntryName, entry);
  };
  ConvertTrackEntry entry = nullptr;
  std::string failure = "the engine library's own path is unknown";
  if (library.empty() || !win::LoadCalls(module.c_str(), findEntry, &entry, &failure)) {
    std::fprintf(stderr, "TolvarineStream: no track can be finished: the conversion module cannot be loaded: %s\n",
                 failure.c_str());
  }
  return entry;
}

}  // namespace

TrackConversionResult ConvertTrack(const TrackConversion& request) {
  // Loaded once, by the first finisher; finishers that start meanwhile wait
  // for it. A module that could not be loaded fails every conversion.
  static const ConvertTrackEntry entry = LoadConversionModule();
  TrackConversionResult result;
  if (entry) entry(&request, &result);
  return result;
}
